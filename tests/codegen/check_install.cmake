# Installs the codegen component into a scratch prefix and checks the layout:
# the library under <libdir>/CodeGenerator/ and kxcpu.reg in <libdir> with the
# installed InstallPath.
# -DBUILD_DIR=<build tree> -DPREFIX=<scratch prefix>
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
get_filename_component(library_dir "${registry}" DIRECTORY)
if(NOT EXISTS "${library_dir}/CodeGenerator/libkxcodegen.so")
  message(FATAL_ERROR "libkxcodegen.so is not in ${library_dir}/CodeGenerator")
endif()
file(READ "${registry}" text)
string(FIND "${text}" "\"InstallPath\"=\"${library_dir}/\\\\\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "InstallPath is not ${library_dir}/ with a backslash:\n${text}")
endif()
foreach(key CodeGeneratorW CodeGeneratorWPKT CodeGeneratorWTL)
  string(FIND "${text}" "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZANDOVER\\Quillon\\${key}]\n\"CodeGeneratorName\"=\"libkxcodegen.so\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${key} does not name libkxcodegen.so:\n${text}")
  endif()
endforeach()
