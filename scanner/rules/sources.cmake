set(seg_rules_sources
  ${CMAKE_CURRENT_LIST_DIR}/match.cc
  ${CMAKE_CURRENT_LIST_DIR}/actions.cc
  ${CMAKE_CURRENT_LIST_DIR}/verified_actions.cc
  ${CMAKE_CURRENT_LIST_DIR}/action_steps.cc
  ${CMAKE_CURRENT_LIST_DIR}/text_tests.cc
)
# The faithful step, the matching step without its shortcuts, which the tests
# and the matching fuzz target hold the library's step to: built on request
# (SEG_FAITHFUL_STEP), never part of the shipped library.
set(seg_faithful_sources ${CMAKE_CURRENT_LIST_DIR}/faithful_match.cc)
