# Installs the whole tree into a scratch prefix, then:
# - kxcpu registry --write, the installed kxcpu for its own tree and the
#   build's with --install-root, writes byte for byte the registry file that
#   cmake --install wrote (Windows: the installed kxcpu.exe, for the folder
#   the install names and for its own folder, against CMake's writer);
# - ELF: a copy moved elsewhere fails with an error that names a command,
#   the command mends it, and it converts.
# -DBUILD_DIR= -DPREFIX= -DBUILD_KXCPU= -DKX_REGISTRY_MODULE= -DGENERATOR=
#   (-DLIBDIR= -DREGISTRY=<sysconfdir>/<registry> | -DWINDOWS_INSTALL_DIR= -DWINE_RUN=)
include("${KX_REGISTRY_MODULE}")
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(scratch "${PREFIX}-scratch")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")

# run(<out var> <program> <arguments>...): exit status, output and errors, with
# no registry or plug-in named by the environment.
function(run out)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=KX_REGISTRY --unset=KXCPU_PLUGIN ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  set(${out}_status "${status}" PARENT_SCOPE)
  set(${out}_output "${output}${errors}" PARENT_SCOPE)
endfunction()

function(expect_same_file written expected what)
  file(READ "${written}" written_bytes HEX)
  file(READ "${expected}" expected_bytes HEX)
  if(NOT written_bytes STREQUAL expected_bytes)
    file(READ "${written}" a)
    file(READ "${expected}" b)
    message(FATAL_ERROR "${what}: kxcpu registry --write wrote\n${a}\ncmake --install wrote\n${b}")
  endif()
endfunction()

if(WINDOWS_INSTALL_DIR)
  set(kxcpu "${PREFIX}/kxcpu/kxcpu.exe")
  kx_windows_path(target_folder "${WINDOWS_INSTALL_DIR}")
  kx_windows_path(written "${scratch}/for-the-target.reg")
  run(target "${WINE_RUN}" "${kxcpu}" registry --write "${written}" --install-root "${target_folder}")
  if(NOT target_status EQUAL 0)
    message(FATAL_ERROR "kxcpu.exe registry --write failed:\n${target_output}")
  endif()
  expect_same_file("${scratch}/for-the-target.reg" "${PREFIX}/kxcpu.reg" "the folder the install names")
  kx_windows_path(written "${scratch}/for-itself.reg")
  run(own "${WINE_RUN}" "${kxcpu}" registry --write "${written}")
  kx_write_registry_file("${scratch}/by-cmake.reg" "${PREFIX}/kxcpu" ${GENERATOR} WINDOWS)
  expect_same_file("${scratch}/for-itself.reg" "${scratch}/by-cmake.reg" "the folder of kxcpu.exe")
  return()
endif()

set(installed_registry "${PREFIX}/${REGISTRY}")
run(own "${PREFIX}/bin/kxcpu" registry --write "${scratch}/own.reg")
expect_same_file("${scratch}/own.reg" "${installed_registry}" "the installed kxcpu for its own tree")
run(root "${BUILD_KXCPU}" registry --write "${scratch}/root.reg" --install-root "${PREFIX}/")
expect_same_file("${scratch}/root.reg" "${installed_registry}" "the build's kxcpu with --install-root")

# Moved to a short path, so that its InstallPath stays within what the plug-in reads.
string(RANDOM LENGTH 8 suffix)
set(moved "/tmp/kxcpu-moved-${suffix}")
file(COPY "${PREFIX}/" DESTINATION "${moved}")
file(REMOVE_RECURSE "${PREFIX}")
run(before "${moved}/bin/kxcpu" check D100)
string(REGEX MATCH "`([^`]*registry --write[^`]*)`" command "${before_output}")
set(command "${CMAKE_MATCH_1}")
if(NOT before_status EQUAL 2 OR command STREQUAL "")
  file(REMOVE_RECURSE "${moved}")
  message(FATAL_ERROR "the moved tree: exit status ${before_status}, and no command to mend it:\n${before_output}")
endif()
separate_arguments(command UNIX_COMMAND "${command}")
run(mend ${command})
run(after "${moved}/bin/kxcpu" check D100)
file(REMOVE_RECURSE "${moved}")
if(NOT mend_status EQUAL 0 OR NOT after_status EQUAL 0)
  message(FATAL_ERROR "after `${command}` (${mend_status}: ${mend_output}), the moved tree still fails:\n${after_output}")
endif()
