# Installs the plugin component into a scratch prefix and checks the layout.
# ELF: the library under <libdir>/kxcpu/CodeGenerator/ and the registry in
# the sysconfdir, <prefix>/etc/kxcpu/[<triplet>/]kxcpu.reg, with the installed
# <libdir>/kxcpu/ as InstallPath and kxcpu.reg.d/ beside it. Windows: the
# library under <folder>/CodeGenerator/ and kxcpu.reg beside the folder,
# naming the place the folder is meant to be copied to.
# -DBUILD_DIR=<build tree> -DPREFIX=<scratch prefix> -DGENERATOR=<file name>
#   (-DLIBDIR=<libdir> -DREGISTRY=<sysconfdir>/<registry> | -DWINDOWS_INSTALL_DIR=<Windows folder>)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component plugin
                        --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()
file(GLOB_RECURSE registry "${PREFIX}/kxcpu.reg")
list(LENGTH registry found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "no single kxcpu.reg under ${PREFIX}: ${registry}")
endif()
get_filename_component(registry_dir "${registry}" DIRECTORY)
if(WINDOWS_INSTALL_DIR)
  # As regedit writes it: UTF-16LE after a byte order mark, CRLF line ends.
  include("${CMAKE_CURRENT_LIST_DIR}/../../codegen/cmake/KxUtf16.cmake")
  file(READ "${registry}" bom HEX LIMIT 2)
  if(NOT bom STREQUAL "fffe")
    message(FATAL_ERROR "${registry} does not start with the UTF-16LE byte order mark")
  endif()
  kx_read_utf16le_file("${registry}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
else()
  file(READ "${registry}" text)
endif()

if(WINDOWS_INSTALL_DIR)
  file(GLOB generator "${PREFIX}/*/CodeGenerator/${GENERATOR}")
  if(NOT generator OR NOT registry_dir STREQUAL PREFIX)
    message(FATAL_ERROR "expected <prefix>/kxcpu.reg and <prefix>/<folder>/CodeGenerator/${GENERATOR}")
  endif()
  string(REPLACE "/" "\\\\" install_path "${WINDOWS_INSTALL_DIR}\\\\")
else()
  set(plugin_dir "${PREFIX}/${LIBDIR}/kxcpu")
  if(NOT registry STREQUAL "${PREFIX}/${REGISTRY}" OR NOT IS_DIRECTORY "${registry}.d"
     OR NOT EXISTS "${plugin_dir}/CodeGenerator/${GENERATOR}")
    message(FATAL_ERROR "expected <prefix>/${REGISTRY} with kxcpu.reg.d/ beside it, and "
                        "<prefix>/${LIBDIR}/kxcpu/CodeGenerator/${GENERATOR}; the registry is ${registry}")
  endif()
  set(install_path "${plugin_dir}/\\\\")
endif()
string(FIND "${text}" "\"InstallPath\"=\"${install_path}\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "InstallPath is not ${install_path}:\n${text}")
endif()
foreach(key CodeGeneratorW CodeGeneratorWPKT CodeGeneratorWTL)
  string(FIND "${text}" "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZANDOVER\\Quillon\\${key}]\n\"CodeGeneratorName\"=\"${GENERATOR}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${key} does not name ${GENERATOR}:\n${text}")
  endif()
endforeach()
