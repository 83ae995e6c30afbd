# Fails unless the library's dynamic symbol table defines exactly the functions
# of the version script's global list; with COUNT, the list must hold that
# many names.
# -DLIBRARY=<.so> -DEXPORTS=<version script> -DNM=<nm> [-DCOUNT=<n>]
file(READ "${EXPORTS}" script)
string(REGEX MATCH "global:([^}]*)local:" _ "${script}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" expected "${CMAKE_MATCH_1}")
list(SORT expected)
list(LENGTH expected expected_count)
if(COUNT AND NOT expected_count EQUAL COUNT)
  message(FATAL_ERROR "${EXPORTS} lists ${expected_count} names, not ${COUNT}")
endif()

execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[0-9a-fA-F]+ [A-Za-z] [^\n]+" rows "${symbols}")
set(exported "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^[0-9a-fA-F]+ ([A-Za-z]) (.+)$" "\\1;\\2" parts "${row}")
  list(GET parts 0 kind)
  list(GET parts 1 name)
  string(REGEX REPLACE "@.*$" "" name "${name}")
  if(kind STREQUAL "A")  # version definition nodes, not symbols
    continue()
  endif()
  if(NOT kind STREQUAL "T")
    message(FATAL_ERROR "exported symbol that is not a function: ${kind} ${name}")
  endif()
  list(APPEND exported "${name}")
endforeach()
list(SORT exported)

if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported: ${exported}\nexpected: ${expected}")
endif()
message(STATUS "exactly the ${expected_count} exports")
