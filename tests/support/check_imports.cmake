# Fails unless the Windows program or DLL FILE imports from no DLL outside
# ALLOWED (a ;-list, compared without regard to case): a host then needs
# nothing beside our own DLLs, no compiler runtime.
# cmake -DOBJDUMP=<objdump> -DFILE=<file> -DALLOWED=<a.dll;b.dll> -P check_imports.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${FILE}")
endif()
string(TOLOWER "${ALLOWED}" allowed)
string(REGEX MATCHALL "DLL Name: [^\n]+" entries "${listing}")
set(imports "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^DLL Name: " "" name "${entry}")
  string(TOLOWER "${name}" name)
  list(APPEND imports ${name})
  if(NOT name IN_LIST allowed)
    message(FATAL_ERROR "${FILE} imports ${name}, which a plain Windows lacks")
  endif()
endforeach()
if(NOT imports)
  message(FATAL_ERROR "no imports read from ${FILE}")
endif()
message(STATUS "imports: ${imports}")
