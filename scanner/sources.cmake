set(seg_scanner_sources
  ${CMAKE_CURRENT_LIST_DIR}/scanner.cc
)
