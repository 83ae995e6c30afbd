# cpack in a build tree: on ELF systems the Debian packages (cpack -G DEB) of
# the /usr install, one per component (KxDebian.cmake); on Windows a zip
# (cpack -G ZIP) of the whole install, the folder kxcpu\ with kxcpu.reg
# beside it at the top.
set(CPACK_PACKAGE_NAME kxcpu)
set(CPACK_PACKAGE_VENDOR "kxcpu developers")
set(CPACK_PACKAGE_CONTACT "kxcpu developers <kxcpu@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "Converts PLC device designations into device records: the KXCPU_PLC_VA plug-in and kxcpu")
  set(CPACK_PACKAGE_DESCRIPTION
      "The KXCPU_PLC_VA plug-in, libkxplatform, the reference code generator library, the kxcpu command-line host, the headers, CMake and pkg-config files for hosts and generator authors, and the documents.")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
else()
  include(KxDebian.cmake)
endif()
include(CPack)
