# The tests of a Windows cross build run under Wine, in a prefix of the build
# tree's own: CMAKE_CROSSCOMPILING_EMULATOR runs each test program there, and
# the fixture wine_prefix creates the prefix once and keeps its server
# running for the whole test run. What the server and the prefix's own
# processes write goes to a log beside the prefix: they outlive the setup
# test, and an output pipe they kept open would hold it. A 64-bit prefix keeps both registry views,
# as 64-bit Windows does.
if(NOT WIN32 OR NOT CMAKE_CROSSCOMPILING)
  return()
endif()
find_program(KX_WINE wine)
find_program(KX_WINESERVER wineserver)
if(NOT KX_WINE OR NOT KX_WINESERVER)
  message(WARNING "wine not found: the Windows programs build, but their tests cannot run")
  return()
endif()

set(KX_WINEPREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
# Test programs find the compiler's runtime DLLs through WINEPATH (the
# programs we ship carry their runtime; see kx_self_contained), and the
# reference generator, which the generator's own tests link. The fake
# generators find the control library they share with the test in bin/
# through it too: a library loaded by the platform has its own folder
# searched in place of the program's.
set(kx_runtime_path "Z:${KX_LIBRARY_DIR}/CodeGenerator;Z:${CMAKE_RUNTIME_OUTPUT_DIRECTORY};")
foreach(runtime libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                  OUTPUT_VARIABLE runtime_file OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(runtime_dir "${runtime_file}" REALPATH)
  get_filename_component(runtime_dir "${runtime_dir}" DIRECTORY)
  string(APPEND kx_runtime_path "Z:${runtime_dir};")
endforeach()
set(KX_WINE_RUN ${PROJECT_BINARY_DIR}/wine-run)
file(CONFIGURE OUTPUT ${KX_WINE_RUN} CONTENT [=[#!/bin/sh
# Runs a program of this build tree under Wine, in the tree's own prefix.
export WINEPREFIX='@KX_WINEPREFIX@' WINEDEBUG=-all WINEPATH='@kx_runtime_path@'
exec '@KX_WINE@' "$@"
]=] @ONLY)
file(CHMOD ${KX_WINE_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KX_WINE_RUN})
set(KX_WINE_ENVIRONMENT WINEPREFIX=${KX_WINEPREFIX} WINEDEBUG=-all)

# kx_add_wine_fixtures(): the wine_prefix fixture, once per build tree.
function(kx_add_wine_fixtures)
  add_test(NAME wine_prefix_start
           COMMAND ${CMAKE_COMMAND} -E env ${KX_WINE_ENVIRONMENT}
                   sh -c "exec </dev/null >${KX_WINEPREFIX}.log 2>&1; mkdir -p ${KX_WINEPREFIX} && ${KX_WINESERVER} -p && wineboot --init")
  set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
  add_test(NAME wine_prefix_stop
           COMMAND ${CMAKE_COMMAND} -E env ${KX_WINE_ENVIRONMENT} sh -c "${KX_WINESERVER} -k || true")
  set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine_prefix)
endfunction()
