set(seg_verify_sources
)
