set(seg_api_sources
  ${CMAKE_CURRENT_LIST_DIR}/segmenter.cc
  ${CMAKE_CURRENT_LIST_DIR}/module_loader.cc
  ${CMAKE_CURRENT_LIST_DIR}/drivers.cc
  ${CMAKE_CURRENT_LIST_DIR}/readers.cc
  ${CMAKE_CURRENT_LIST_DIR}/recovery.cc
  ${CMAKE_CURRENT_LIST_DIR}/trace.cc
)
