# Installs the codegen component into a scratch prefix and checks the layout.
# ELF: the library under <libdir>/kxcpu/CodeGenerator/ and kxcpu.reg in
# <libdir> with the installed <libdir>/kxcpu/ as InstallPath. Windows: the
# library under <folder>/CodeGenerator/ and kxcpu.reg beside the folder,
# naming the place the folder is meant to be copied to.
# -DBUILD_DIR=<build tree> -DPREFIX=<scratch prefix> -DGENERATOR=<file name>
#   (-DLIBDIR=<libdir> | -DWINDOWS_INSTALL_DIR=<Windows folder>)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component codegen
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
file(READ "${registry}" text)

if(WINDOWS_INSTALL_DIR)
  file(GLOB generator "${PREFIX}/*/CodeGenerator/${GENERATOR}")
  if(NOT generator OR NOT registry_dir STREQUAL PREFIX)
    message(FATAL_ERROR "expected <prefix>/kxcpu.reg and <prefix>/<folder>/CodeGenerator/${GENERATOR}")
  endif()
  string(REPLACE "/" "\\\\" install_path "${WINDOWS_INSTALL_DIR}\\\\")
else()
  if(NOT registry_dir STREQUAL "${PREFIX}/${LIBDIR}" OR NOT EXISTS "${registry_dir}/kxcpu/CodeGenerator/${GENERATOR}")
    message(FATAL_ERROR "expected <prefix>/${LIBDIR}/kxcpu.reg and <prefix>/${LIBDIR}/kxcpu/CodeGenerator/${GENERATOR}")
  endif()
  set(install_path "${registry_dir}/kxcpu/\\\\")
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
