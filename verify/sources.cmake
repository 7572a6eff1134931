set(seg_verify_sources
  ${CMAKE_CURRENT_LIST_DIR}/verify_sentence_end.cc
  ${CMAKE_CURRENT_LIST_DIR}/line_feeds.cc
  ${CMAKE_CURRENT_LIST_DIR}/word_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/case_tables.cc
)
