# Fails unless the shipped library defines exactly the six functions of the
# C interface among its dynamic symbols.
# cmake -DNM=<nm> -DLIBRARY=<libsegmenter.so> -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(names "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>[@version]"
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ @]+)")
    list(APPEND names ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT names)
set(want deinit_segmenter init_segmenter segmentation segmentationSH
         segmenter_use_morph segmenter_use_tokenizer)
if(NOT names STREQUAL want)
  message(FATAL_ERROR "exported: ${names}\nwanted:   ${want}")
endif()
message(STATUS "exports: ${names}")
