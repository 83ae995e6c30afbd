# kxcpu.exe with no registry of its own: info reads the machine's registry in
# the view of the build and finds it set up, and check of the sample list
# gives the Linux kxcpu's table byte for byte (when REFERENCE names one).
# -DWINE_RUN=<wine-run> -DKXCPU=<kxcpu.exe> -DSAMPLES=<devices.txt> -DVIEW=</reg:32|/reg:64>
#   [-DREFERENCE=<Linux kxcpu>]
execute_process(COMMAND "${WINE_RUN}" "${KXCPU}" info --json
                OUTPUT_VARIABLE info RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kxcpu.exe info exited with ${status}:\n${info}")
endif()
if(VIEW STREQUAL "/reg:32")
  set(view "32-bit view")
else()
  set(view "64-bit view")
endif()
foreach(expected "registry source=HKEY_LOCAL_MACHINE (${view})" "registry status=set up"
                 "generator main status=loads")
  string(REGEX MATCH "^(.*)=(.*)$" _ "${expected}")
  set(value "${CMAKE_MATCH_2}")
  string(REPLACE " " ";" members "${CMAKE_MATCH_1}")
  string(JSON found ERROR_VARIABLE error GET "${info}" ${members})
  if(NOT found STREQUAL value)
    message(FATAL_ERROR "kxcpu.exe info lacks ${expected}:\n${info}")
  endif()
endforeach()

string(REGEX REPLACE "^/" "Z:/" windows_samples "${SAMPLES}")
execute_process(COMMAND "${WINE_RUN}" "${KXCPU}" check -i "${windows_samples}"
                OUTPUT_VARIABLE windows RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kxcpu.exe check exited with ${status}:\n${windows}")
endif()
if(NOT REFERENCE)
  message(STATUS "no Linux kxcpu given (KX_REFERENCE_KXCPU): the table is not compared")
  return()
endif()
execute_process(COMMAND "${REFERENCE}" check -i "${SAMPLES}" OUTPUT_VARIABLE linux RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the Linux kxcpu check exited with ${status}")
endif()
if(NOT windows STREQUAL linux)
  message(FATAL_ERROR "kxcpu.exe printed\n${windows}\nthe Linux kxcpu printed\n${linux}")
endif()
message(STATUS "kxcpu.exe prints the Linux table")
