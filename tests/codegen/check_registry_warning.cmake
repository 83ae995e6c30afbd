# Writing kxcpu.reg warns when its InstallPath is longer than the 127
# characters the plug-in reads, and only then.
# -DMODULE=<KxRegistryFile.cmake> -DSCRATCH=<scratch directory>
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")

# InstallPath is the directory, "/" and "\": 127 characters for a directory
# of 125.
string(REPEAT "d" 124 fits)
string(REPEAT "d" 125 too_long)
# Counted in characters, not bytes: 124 of them in 248 bytes still fit.
string(REPEAT "ü" 124 fits_beyond_ascii)
foreach(case fits fits_beyond_ascii too_long)
  set(script "${SCRATCH}/${case}.cmake")
  file(WRITE "${script}" "include(\"${MODULE}\")\n"
                         "kx_write_registry_file(\"${SCRATCH}/${case}.reg\" \"/${${case}}\" libkxcodegen.so)\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -P "${script}"
                  RESULT_VARIABLE status ERROR_VARIABLE messages)
  if(NOT status EQUAL 0 OR NOT EXISTS "${SCRATCH}/${case}.reg")
    message(FATAL_ERROR "${case}: no registry file written:\n${messages}")
  endif()
  string(FIND "${messages}" "the plug-in reads at most 127" warned)
  if(case MATCHES "^fits" AND NOT warned EQUAL -1)
    message(FATAL_ERROR "an InstallPath of 127 characters is warned about:\n${messages}")
  endif()
  if(case STREQUAL "too_long" AND warned EQUAL -1)
    message(FATAL_ERROR "an InstallPath of 128 characters is not warned about:\n${messages}")
  endif()
endforeach()
