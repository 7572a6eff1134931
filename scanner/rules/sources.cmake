set(seg_rules_sources
  ${CMAKE_CURRENT_LIST_DIR}/match.cc
  ${CMAKE_CURRENT_LIST_DIR}/actions.cc
)
