set(seg_rules_sources
  ${CMAKE_CURRENT_LIST_DIR}/match.cc
  ${CMAKE_CURRENT_LIST_DIR}/actions.cc
  ${CMAKE_CURRENT_LIST_DIR}/verified_actions.cc
  ${CMAKE_CURRENT_LIST_DIR}/action_steps.cc
  ${CMAKE_CURRENT_LIST_DIR}/text_tests.cc
)
