# cpack's packages of the build, unpacked, hold what each kind of install
# needs where it belongs. ELF, the four .debs: FHS paths, the multiarch
# libdir, the plug-in in <libdir>/kxcpu/, the registry of the architecture
# in /etc/kxcpu/ naming /usr/<libdir>/kxcpu/. Windows, the zip: the folder
# kxcpu\ with kxcpu.reg beside it at the top.
# -DBUILD_DIR= -DSCRATCH= -DGENERATOR= (-DLIBDIR= -DREGISTRY=<registry in /etc> | -DWINDOWS=ON)
file(REMOVE_RECURSE "${SCRATCH}")
if(WINDOWS)
  set(kind ZIP)
else()
  set(kind DEB)
  find_program(dpkg_deb dpkg-deb)
  if(NOT dpkg_deb)
    message(STATUS "dpkg-deb not found: the .deb cannot be unpacked here")
    return()
  endif()
endif()
execute_process(COMMAND "${CMAKE_CPACK_COMMAND}" --config "${BUILD_DIR}/CPackConfig.cmake" -G ${kind} -B "${SCRATCH}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB package "${SCRATCH}/*.deb" "${SCRATCH}/kxcpu*.zip")
if(NOT status EQUAL 0 OR NOT package)
  message(FATAL_ERROR "cpack -G ${kind} failed:\n${output}")
endif()
set(tree "${SCRATCH}/unpacked")
file(MAKE_DIRECTORY "${tree}")
if(WINDOWS)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${package}" WORKING_DIRECTORY "${tree}" RESULT_VARIABLE status)
  set(expected kxcpu.reg kxcpu/kxcpu.exe kxcpu/KXCPU_PLC_VA.dll kxcpu/kxplatform.dll kxcpu/CodeGenerator/${GENERATOR}
               include/kxcpu/kxcpu_plc_va.h include/kxcpu/kxcodegen.h lib/cmake/kxcpu/kxcpuConfig.cmake
               share/doc/kxcpu/LICENSE share/doc/kxcpu/docs/writing-a-generator.md)
  set(registry "${tree}/kxcpu.reg")
  set(install_path "InstallPath\"=\"C:\\\\")
else()
  foreach(deb IN LISTS package)
    execute_process(COMMAND "${dpkg_deb}" -x "${deb}" "${tree}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      break()
    endif()
  endforeach()
  set(expected usr/bin/kxcpu usr/${LIBDIR}/libkxplatform.so.0 usr/${LIBDIR}/kxcpu/libKXCPU_PLC_VA.so
               usr/${LIBDIR}/kxcpu/CodeGenerator/${GENERATOR} etc/${REGISTRY} etc/${REGISTRY}.d
               usr/include/kxcpu/kxcpu_plc_va.h usr/include/kxcpu/kxcodegen.h usr/${LIBDIR}/cmake/kxcpu/kxcpuConfig.cmake
               usr/${LIBDIR}/pkgconfig/kxcpu.pc usr/share/man/man1/kxcpu.1.gz usr/share/doc/kxcpu/LICENSE
               usr/share/doc/kxcpu/docs/writing-a-generator.md)
  foreach(name libkxplatform0 kxcpu-plugin libkxcpu-dev kxcpu)
    list(APPEND expected usr/share/doc/${name}/copyright usr/share/doc/${name}/changelog.gz)
  endforeach()
  set(registry "${tree}/etc/${REGISTRY}")
  set(install_path "InstallPath\"=\"/usr/${LIBDIR}/kxcpu/\\\\\"")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${package} cannot be unpacked")
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${tree}/${file}")
    file(GLOB_RECURSE held RELATIVE "${tree}" "${tree}/*")
    message(FATAL_ERROR "${package} lacks ${file}; it holds:\n${held}")
  endif()
endforeach()
file(READ "${registry}" text)
string(FIND "${text}" "${install_path}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${registry} does not name ${install_path}:\n${text}")
endif()
