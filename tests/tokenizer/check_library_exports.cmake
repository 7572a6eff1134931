# Fails unless LIBRARY defines exactly the functions in WANT (a ;-list) among
# its dynamic symbols. Used for our tokenizer and morphology libraries.
# cmake -DNM=<nm> -DLIBRARY=<file> -DWANT=<a;b;c> -P check_library_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[0-9a-fA-F]+ [A-Za-z] [^ @\n]+" entries "${listing}")
set(names "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^[0-9a-fA-F]+ [A-Za-z] " "" name "${entry}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(want ${WANT})
list(SORT want)
if(NOT names STREQUAL want)
  message(FATAL_ERROR "exported: ${names}\nwanted:   ${want}")
endif()
