# kxcpu_add_generator: a code generator library built the way the plug-in
# loads one, and registered with a registry fragment of its own.
#
#   kxcpu_add_generator(<target>
#     SOURCES <file>...            the library's sources (C or C++)
#     [VERSION <x.y.z>]            its version, in the file: an ELF note or a
#                                  VERSIONINFO resource (kxcpu --version, info)
#     [DESCRIPTION <text>]         the resource's description (Windows)
#     [KEYS <main|PKT|TL>...]      the generator keys that name it (default all
#                                  three)
#     [DESTINATION <dir>]          where it is installed: <dir>/CodeGenerator/
#                                  (default <libdir>/<target>)
#     [REGISTRY_DIR <dir>]         the folder of kxcpu's registry file, whose
#                                  kxcpu.reg.d/ gets the fragment at install
#                                  (default: the one `kxcpu info` names)
#     [NO_INSTALL])                built and registered in the build tree only
#
# It builds a module (loaded by path, no version in its name) with hidden
# symbols, so that only what the source marks KX_EXPORT is exported; links it
# with libkxplatform through kxcpu::generator; refuses undefined symbols at
# link time (ELF) or carries its C and C++ runtimes inside (Windows). It lands
# in <build dir>/CodeGenerator/, and <build dir>/<target>.reg registers it
# there for trying in the build tree:
#   kxcpu check --registry <target>.reg D100
#   kxcpu conform CodeGenerator/lib<target>.so
# `cmake --install` puts it into <DESTINATION>/CodeGenerator/ and writes
# <REGISTRY_DIR>/kxcpu.reg.d/<target>.reg, which sets InstallPath to
# <prefix>/<DESTINATION>/ and names the library under KEYS. InstallPath is one
# value for every key: a fragment that sets it moves where all three keys
# look. On Windows, where the plug-in reads the machine's registry, the
# fragment goes to <prefix>/<DESTINATION>/<target>.reg instead, for
# `reg import`.
include_guard(GLOBAL)
include(GNUInstallDirs)

function(kxcpu_add_generator target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_INSTALL" "VERSION;DESCRIPTION;DESTINATION;REGISTRY_DIR" "SOURCES;KEYS")
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "kxcpu_add_generator(${target}): no SOURCES")
  endif()
  if(NOT arg_KEYS)
    set(arg_KEYS main PKT TL)
  endif()
  if(NOT arg_DESTINATION)
    set(arg_DESTINATION ${CMAKE_INSTALL_LIBDIR}/${target})
  endif()
  if(NOT arg_DESCRIPTION)
    set(arg_DESCRIPTION "${target} code generator library")
  endif()

  add_library(${target} MODULE ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE kxcpu::generator)
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/CodeGenerator)
  if(WIN32)
    set_target_properties(${target} PROPERTIES PREFIX "")
    target_link_options(${target} PRIVATE -static)
  elseif(NOT DEFINED KX_NO_UNDEFINED_CHECK OR KX_NO_UNDEFINED_CHECK)
    # A missing symbol fails the link, not the host's load. (Inside the kxcpu
    # tree a clang sanitizer build leaves the check out: the runtime's symbols
    # come from the program.)
    target_link_options(${target} PRIVATE -Wl,-z,defs)
  endif()

  if(arg_VERSION)
    if(WIN32)
      string(REPLACE "." "," numbers "${arg_VERSION}.0")
      file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc @ONLY CONTENT [[
#include <winver.h>
VS_VERSION_INFO VERSIONINFO
FILEVERSION @numbers@
PRODUCTVERSION @numbers@
FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_DLL
FILESUBTYPE 0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "FileDescription", "@arg_DESCRIPTION@"
      VALUE "FileVersion", "@arg_VERSION@"
      VALUE "OriginalFilename", "@target@.dll"
      VALUE "ProductVersion", "@arg_VERSION@"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
]])
      target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    else()
      if(CMAKE_C_COMPILER_LOADED)
        set(note ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.c)
      else()
        set(note ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp)
      endif()
      file(CONFIGURE OUTPUT ${note} @ONLY CONTENT [[
/* The library's version, which kxcpu reads from the file. */
#include "kxcpu_version.h"
KXCPU_LIBRARY_VERSION_NOTE("@arg_VERSION@");
]])
      target_sources(${target} PRIVATE ${note})
    endif()
  endif()

  # The registry text for a folder that holds CodeGenerator/: InstallPath is
  # the folder and a backslash, each backslash doubled in a .reg string. A
  # Windows build made on Linux runs under Wine, which maps / to drive Z:.
  set(keys "")
  foreach(key IN LISTS arg_KEYS)
    if(key STREQUAL "main")
      list(APPEND keys CodeGeneratorW)
    elseif(key STREQUAL "PKT" OR key STREQUAL "TL")
      list(APPEND keys CodeGeneratorW${key})
    else()
      message(FATAL_ERROR "kxcpu_add_generator(${target}): KEYS takes main, PKT and TL, not ${key}")
    endif()
  endforeach()
  set(folder ${CMAKE_CURRENT_BINARY_DIR})
  if(WIN32 AND CMAKE_HOST_UNIX)
    set(folder "Z:${folder}")
  endif()
  _kxcpu_generator_registry(text "${folder}" "$<TARGET_FILE_NAME:${target}>" "${keys}")
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}.reg CONTENT "${text}")

  if(arg_NO_INSTALL)
    return()
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION ${arg_DESTINATION}/CodeGenerator
                            RUNTIME DESTINATION ${arg_DESTINATION}/CodeGenerator)
  # Where the fragment goes: beside the library on Windows; elsewhere into
  # kxcpu.reg.d/ beside the registry file the platform reads, which kxcpu
  # itself names (KX_REGISTRY aside), unless REGISTRY_DIR says.
  set(find_registry "")
  if(WIN32)
    set(fragment "\${CMAKE_INSTALL_PREFIX}/${arg_DESTINATION}/${target}.reg")
  elseif(arg_REGISTRY_DIR)
    set(fragment "\$ENV{DESTDIR}${arg_REGISTRY_DIR}/kxcpu.reg.d/${target}.reg")
  else()
    if(TARGET kxcpu::kxcpu)
      set(kxcpu_program "$<TARGET_FILE:kxcpu::kxcpu>")
    elseif(TARGET kxcpu)
      set(kxcpu_program "$<TARGET_FILE:kxcpu>")
    else()
      message(FATAL_ERROR "kxcpu_add_generator(${target}): no kxcpu program to ask for the registry; "
                          "give REGISTRY_DIR or NO_INSTALL")
    endif()
    string(CONFIGURE [=[
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=KX_REGISTRY "@kxcpu_program@" info --json
                    OUTPUT_VARIABLE info ERROR_QUIET)
    string(REGEX MATCH "\"item\":\"registry\",\"value\":\"([^\"]*)\"" found "${info}")
    string(REGEX REPLACE " \\(not found\\)$" "" registry "${CMAKE_MATCH_1}")
    if(registry STREQUAL "")
      message(FATAL_ERROR "@kxcpu_program@ info names no registry file: give kxcpu_add_generator REGISTRY_DIR")
    endif()
    get_filename_component(registry_dir "${registry}" DIRECTORY)
]=] find_registry @ONLY)
    set(fragment "\$ENV{DESTDIR}\${registry_dir}/kxcpu.reg.d/${target}.reg")
  endif()
  # At install time: the text with the installed folder as InstallPath.
  _kxcpu_generator_registry(template "%KX_INSTALL_FOLDER%" "$<TARGET_FILE_NAME:${target}>" "${keys}")
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}.reg.in CONTENT "${template}")
  set(template_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.reg.in)
  set(windows ${WIN32})
  string(CONFIGURE [=[
    @find_registry@
    set(folder "${CMAKE_INSTALL_PREFIX}/@arg_DESTINATION@")
    if(@windows@)
      if(NOT folder MATCHES "^[A-Za-z]:")
        set(folder "Z:${folder}")
      endif()
      string(REPLACE "/" "\\\\" folder "${folder}")  # as a .reg string writes a backslash
    endif()
    file(READ "@template_file@" text)
    string(REPLACE "%KX_INSTALL_FOLDER%" "${folder}" text "${text}")
    message(STATUS "Registering @target@: @fragment@")
    file(WRITE "@fragment@" "${text}")
]=] code @ONLY)
  install(CODE "${code}")
endfunction()

# The .reg text: InstallPath for the folder, the name under each key.
function(_kxcpu_generator_registry out folder name keys)
  if(WIN32)
    string(REPLACE "/" "\\\\" install_path "${folder}\\\\")
  else()
    set(install_path "${folder}/\\\\")
  endif()
  string(CONCAT text "Windows Registry Editor Version 5.00\n\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZANDOVER\\Quillon\\CurrentVersion]\n"
                "\"InstallPath\"=\"${install_path}\"\n")
  foreach(key IN LISTS keys)
    string(APPEND text "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZANDOVER\\Quillon\\${key}]\n"
                       "\"CodeGeneratorName\"=\"${name}\"\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
