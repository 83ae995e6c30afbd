# cpack in a build tree: on ELF systems a .deb (cpack -G DEB) of the /usr
# install: FHS paths, the multiarch libdir, the registry file in
# /etc/kxcpu/ as a conffile; on Windows a zip (cpack -G ZIP) of the install,
# the folder kxcpu\ with kxcpu.reg beside it at the top.
set(CPACK_PACKAGE_NAME kxcpu)
set(CPACK_PACKAGE_VENDOR "kxcpu developers")
set(CPACK_PACKAGE_CONTACT "kxcpu developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Converts PLC device designations into device records: the KXCPU_PLC_VA plug-in and kxcpu")
set(CPACK_PACKAGE_DESCRIPTION
    "The KXCPU_PLC_VA plug-in, libkxplatform, the reference code generator library, the kxcpu command-line host, the headers, CMake and pkg-config files for hosts and generator authors, and the documents.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_INSTALL_PREFIX /usr)
  # install(CODE) writes the registry file into DESTDIR, under /etc.
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  if(KX_I386)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  endif()
  find_program(KX_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(KX_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
  endif()
  # dpkg keeps a changed registry file on upgrade and removes it on purge.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/conffiles "/etc/kxcpu/kxcpu.reg\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/conffiles)
endif()
include(CPack)
