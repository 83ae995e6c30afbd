# A Windows user's install, as the README tells it, into a folder whose name
# has a blank and a letter beyond ASCII: cmake --install, the kxcpu folder
# copied to "Kx Tools ü", its registry file written there by kxcpu.exe
# registry --write and imported with reg import; then kxcpu.exe, with no
# registry of its own, shows the folder and converts D100, a list with CRLF
# line ends and a UTF-16LE list; and it takes the plug-in and the registry
# file from KXCPU_PLUGIN and KX_REGISTRY naming that folder. Before that, the same file imported into the
# other registry view: kxcpu.exe says where the keys are and how to import
# them. The build's own registry is imported again at the end.
# The installed binaries are stripped, and kxcpu.exe has its manifest (and,
# 32-bit, is large address aware).
# -DBUILD_DIR= -DSCRATCH= -DWINE_RUN= -DOBJDUMP= -DVIEW=</reg:32|/reg:64> -DBUILD_REGISTRY=<Windows path>
#   -DUTF16_MODULE=<KxUtf16.cmake>
include("${UTF16_MODULE}")
if(VIEW STREQUAL "/reg:32")
  set(other_view /reg:64)
  set(other_view_name "64-bit view")
else()
  set(other_view /reg:32)
  set(other_view_name "32-bit view")
endif()
set(keys "HKEY_LOCAL_MACHINE\\SOFTWARE\\ZANDOVER")

# run(<out var> <program> <arguments>...): the exit status and what it printed,
# with no registry or plug-in named by the environment.
function(run out)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=KX_REGISTRY --unset=KXCPU_PLUGIN ${ARGN}
                  WORKING_DIRECTORY "${folder}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  set(${out}_status "${status}" PARENT_SCOPE)
  set(${out}_output "${output}" PARENT_SCOPE)
  set(${out}_errors "${errors}" PARENT_SCOPE)
endfunction()

function(expect_success what run_name)
  if(NOT ${run_name}_status EQUAL 0)
    message(FATAL_ERROR "${what} exited with ${${run_name}_status}:\n${${run_name}_output}${${run_name}_errors}")
  endif()
endfunction()

function(expect_in what text expected)
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what} lacks ${expected}:\n${text}")
  endif()
endfunction()

function(clear_registry)
  foreach(view ${VIEW} ${other_view})
    execute_process(COMMAND "${WINE_RUN}" reg delete "${keys}" /f ${view} OUTPUT_QUIET ERROR_QUIET)
  endforeach()
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${SCRATCH}/stage"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

foreach(binary kxcpu.exe KXCPU_PLC_VA.dll kxplatform.dll CodeGenerator/kxcodegen.dll)
  execute_process(COMMAND "${OBJDUMP}" -h -p "${SCRATCH}/stage/kxcpu/${binary}" OUTPUT_VARIABLE headers)
  if(headers MATCHES "\\.debug_info")
    message(FATAL_ERROR "the installed ${binary} keeps its debug information")
  endif()
  if(binary STREQUAL "kxcpu.exe")
    set(program_headers "${headers}")
  endif()
endforeach()
if(VIEW STREQUAL "/reg:32")
  expect_in("the installed kxcpu.exe's headers" "${program_headers}" "large address aware")
endif()
file(STRINGS "${SCRATCH}/stage/kxcpu/kxcpu.exe" manifest REGEX "longPathAware")
if(NOT manifest)
  message(FATAL_ERROR "the installed kxcpu.exe has no manifest that makes it long path aware")
endif()

set(folder "${SCRATCH}/Kx Tools ü")
file(COPY "${SCRATCH}/stage/kxcpu/" DESTINATION "${folder}")
set(kxcpu "${folder}/kxcpu.exe")
clear_registry()

run(write "${WINE_RUN}" "${kxcpu}" registry --write kxcpu.reg)
expect_success("kxcpu.exe registry --write" write)
file(READ "${folder}/kxcpu.reg" bom HEX LIMIT 2)
if(NOT bom STREQUAL "fffe")
  message(FATAL_ERROR "kxcpu.exe registry --write wrote no UTF-16LE byte order mark")
endif()

# In the view this kxcpu.exe does not read.
run(import "${WINE_RUN}" reg import kxcpu.reg ${other_view})
expect_success("reg import ${other_view}" import)
run(wrong_view "${WINE_RUN}" "${kxcpu}" check D100)
execute_process(COMMAND "${WINE_RUN}" reg delete "${keys}" /f ${other_view} OUTPUT_QUIET ERROR_QUIET)
expect_in("kxcpu.exe with the keys in the ${other_view_name}" "${wrong_view_errors}"
          "but the ${other_view_name} holds it: import the registry file with ${VIEW}")

run(import "${WINE_RUN}" reg import kxcpu.reg ${VIEW})
expect_success("reg import ${VIEW}" import)
run(info "${WINE_RUN}" "${kxcpu}" info)
run(convert "${WINE_RUN}" "${kxcpu}" convert D100)
file(WRITE "${folder}/lf.txt" "D100\nM0\nX10\n")
file(WRITE "${folder}/crlf.txt" "D100\r\nM0\r\nX10\r\n")
kx_write_utf16le_file("${folder}/utf16.txt" "D100\r\nM0\r\nX10\r\n")
foreach(list lf crlf utf16)
  run(${list} "${WINE_RUN}" "${kxcpu}" convert --csv -i ${list}.txt)
endforeach()
string(REPLACE "/" "\\" windows_folder "Z:${folder}\\")
run(environment "${CMAKE_COMMAND}" -E env "KXCPU_PLUGIN=${windows_folder}KXCPU_PLC_VA.dll"
                "KX_REGISTRY=${windows_folder}kxcpu.reg" "${WINE_RUN}" "${kxcpu}" info)
clear_registry()
execute_process(COMMAND "${WINE_RUN}" reg import "${BUILD_REGISTRY}" ${VIEW} OUTPUT_QUIET ERROR_QUIET)

expect_success("kxcpu.exe info" info)
expect_in("kxcpu.exe info" "${info_output}" "${windows_folder}")
expect_in("kxcpu.exe info" "${info_output}" "set up")
# The plug-in and the registry file named by the environment, in that folder.
expect_success("kxcpu.exe info with KXCPU_PLUGIN and KX_REGISTRY" environment)
expect_in("kxcpu.exe info" "${environment_output}" "${windows_folder}KXCPU_PLC_VA.dll")
expect_in("kxcpu.exe info" "${environment_output}" "${windows_folder}kxcpu.reg")
expect_success("kxcpu.exe convert D100" convert)
foreach(list lf crlf utf16)
  expect_success("kxcpu.exe convert -i ${list}.txt" ${list})
endforeach()
if(NOT crlf_output STREQUAL lf_output OR NOT utf16_output STREQUAL lf_output)
  message(FATAL_ERROR "the lists convert differently:\nLF\n${lf_output}\nCRLF\n${crlf_output}\nUTF-16\n${utf16_output}")
endif()
message(STATUS "kxcpu.exe in ${windows_folder}:\n${info_output}")
