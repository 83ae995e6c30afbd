# GoogleTest is built from the Debian sources in every build: the packaged
# libraries exist for amd64 only, and one source keeps the sanitizer build
# consistent.
set(KX_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT TARGET gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${KX_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Warnings in GoogleTest's own sources are not ours to fail on.
  foreach(target gtest gtest_main gmock gmock_main)
    target_compile_options(${target} PRIVATE -Wno-error)
  endforeach()
endif()
include(GoogleTest)

# A test program that replaces the global operator new serves the libraries
# loaded into it on ELF, where the symbol is resolved process-wide. A Windows
# DLL keeps the operator new it was linked with, so the allocation-failure
# and allocation-count programs cannot reach the plug-in there; the Linux
# builds run them on the same sources.
# ThreadSanitizer owns operator new and keeps its own books on every block, so
# its build leaves these programs out too.
if(WIN32)
  set(KX_REPLACED_NEW_REACHES_LIBRARIES OFF)
  message(STATUS "Allocation-failure and allocation-count tests: not built (a DLL keeps its own operator new)")
elseif(KX_TSAN)
  set(KX_REPLACED_NEW_REACHES_LIBRARIES OFF)
  message(STATUS "Allocation-failure and allocation-count tests: not built (ThreadSanitizer owns operator new)")
else()
  set(KX_REPLACED_NEW_REACHES_LIBRARIES ON)
endif()

# Paths compiled into a Windows test program that runs under Wine are given
# the drive Wine maps / to; ${KX_TEST_DRIVE}<path> names a file in any build.
if(WIN32 AND CMAKE_HOST_UNIX)
  set(KX_TEST_DRIVE "Z:")
else()
  set(KX_TEST_DRIVE "")
endif()

# The registry file as the test programs name it.
if(WIN32)
  include(${PROJECT_SOURCE_DIR}/codegen/cmake/KxRegistryFile.cmake)
  kx_windows_path(KX_TEST_REGISTRY_FILE ${KX_REGISTRY_FILE})
else()
  set(KX_TEST_REGISTRY_FILE ${KX_REGISTRY_FILE})
endif()
if(KX_WINE)
  kx_add_wine_fixtures()
endif()

# kx_add_gtest(<name> SOURCES <files...> [LIBS <targets...>])
# Natively each test case is a test of its own. Under an emulator a program
# is one test, since starting a process there costs far more than a case.
function(kx_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "KX_REGISTRY=${KX_TEST_REGISTRY_FILE}")
    if(KX_WINE)
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix)
    endif()
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "KX_REGISTRY=${KX_TEST_REGISTRY_FILE}")
  endif()
endfunction()
