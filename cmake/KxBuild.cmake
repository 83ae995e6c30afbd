# Compiler settings shared by every target.
add_compile_options(-Wall -Wextra -Wpedantic)
if(KX_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

# Outside platform/, a folder that needs the operating system keeps that part
# in files named <name>_posix.cpp and <name>_win32.cpp; KX_SYSTEM picks one.
if(WIN32)
  set(KX_SYSTEM win32)
else()
  set(KX_SYSTEM posix)
endif()

if(KX_SANITIZE AND KX_TSAN)
  message(FATAL_ERROR "KX_SANITIZE and KX_TSAN exclude each other: ThreadSanitizer runs alone")
endif()
if(KX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KX_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# A fuzz build instruments every target for libFuzzer's coverage, with
# AddressSanitizer and UndefinedBehaviorSanitizer; the fuzz targets link
# libFuzzer itself (fuzz/CMakeLists.txt).
if(KX_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# clang links a sanitizer's runtime into programs only (gcc links libasan.so
# into every library): a shared library takes the runtime's symbols from the
# program that loads it, so -z defs would refuse it. Such builds leave -z defs
# out; every other build keeps it, so an unresolved symbol still fails a link
# in CI. (-shared-libsan instead would make every program and library need
# clang's runtime library, which is not on the loader's path.)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (KX_SANITIZE OR KX_TSAN OR KX_BUILD_FUZZERS))
  set(KX_NO_UNDEFINED_CHECK OFF)
  # A C program (host_demo) that loads the C++ libraries needs the runtime's
  # C++ part, and the C++ library it uses, which clang links into C++
  # programs only.
  add_link_options("$<$<LINK_LANGUAGE:C>:-fsanitize-link-c++-runtime;-lstdc++>")
else()
  set(KX_NO_UNDEFINED_CHECK ON)
endif()

if(WIN32)
  # A DLL that exports every symbol (no export list of its own, like the test
  # fakes) must not also export the runtime it carries.
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,--exclude-libs,ALL")
  string(APPEND CMAKE_MODULE_LINKER_FLAGS " -Wl,--exclude-libs,ALL")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The operation slots are __thiscall plain functions on purpose (kxabi.h);
    # gcc -Wpedantic flags every one of them.
    add_compile_options(-Wno-attributes)
  endif()
endif()

# kx_self_contained(<target>): on Windows the program or DLL carries its own
# C++ runtime (libgcc, libstdc++ and winpthread linked statically), so that a
# Windows machine needs nothing but the files we ship. Test programs and test
# libraries share the runtime DLLs instead: with a static libgcc each module
# has an unwinder of its own, and on i686 an exception thrown in one DLL (the
# fake generator's control library, say) could not be caught in another.
function(kx_self_contained target)
  if(WIN32)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

# kx_strip_installed(<target> <destination> <component>): on Windows the
# installed program or DLL, and so the one in the zip, is stripped of its
# debug information (kxcpu.exe has 36 MB of it; 4 MB are left). The build
# tree keeps it for debugging.
function(kx_strip_installed target destination component)
  if(NOT WIN32 OR NOT CMAKE_STRIP)
    return()
  endif()
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\")"
          COMPONENT ${component})
endfunction()

# A shared library with hidden symbols by default and every reference resolved
# at link time (a DLL always is; see KX_NO_UNDEFINED_CHECK).
function(kx_shared_library target)
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(NOT WIN32 AND KX_NO_UNDEFINED_CHECK)
    target_link_options(${target} PRIVATE -Wl,-z,defs)
  endif()
endfunction()

# kx_version_resource(<target> <description>): on Windows the VERSIONINFO
# resource of a program or DLL, the version Explorer and kxcpu show. ELF
# libraries carry a note instead (KXCPU_LIBRARY_VERSION_NOTE, kxcpu_version.h).
function(kx_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(KX_RC_FILE_TYPE VFT_APP)
    set(KX_RC_FILE_NAME ${target}${CMAKE_EXECUTABLE_SUFFIX})
  else()
    set(KX_RC_FILE_TYPE VFT_DLL)
    set(KX_RC_FILE_NAME ${CMAKE_SHARED_LIBRARY_PREFIX}${target}${CMAKE_SHARED_LIBRARY_SUFFIX})
  endif()
  set(KX_RC_DESCRIPTION "${description}")
  set(KX_RC_NAME ${target})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
endfunction()
