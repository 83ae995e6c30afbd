# Where an install puts each file, relative to the prefix.
#
# ELF systems: programs in bindir; libkxplatform and the plug-in in the
# libdir (on Debian its multiarch form, lib/<triplet>, whatever the prefix:
# the .deb installs there, and Debian's loader searches it under /usr/local
# too); the reference generator in <libdir>/kxcpu/CodeGenerator/, below the
# folder the registry's InstallPath names; headers in include/kxcpu/.
# Windows: one folder, kxcpu/, holds the program, the DLLs and
# CodeGenerator\; it is meant to be copied to KX_WINDOWS_INSTALL_DIR, which
# the kxcpu.reg installed beside the folder names.
if(NOT WIN32 AND NOT DEFINED CMAKE_INSTALL_LIBDIR AND CMAKE_LIBRARY_ARCHITECTURE
   AND EXISTS /etc/debian_version)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (lib)")
endif()
include(GNUInstallDirs)

if(WIN32)
  set(KX_INSTALL_BINDIR kxcpu)
  set(KX_INSTALL_GENERATOR_ROOT ${KX_INSTALL_BINDIR})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(kx_program_files "C:/Program Files (x86)")
  else()
    set(kx_program_files "C:/Program Files")
  endif()
  set(KX_WINDOWS_INSTALL_DIR "${kx_program_files}/kxcpu" CACHE STRING
      "Where Windows users copy the installed kxcpu folder; the installed kxcpu.reg names it")
else()
  set(KX_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(KX_INSTALL_GENERATOR_ROOT ${CMAKE_INSTALL_LIBDIR}/kxcpu)
endif()
set(KX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/kxcpu)
set(KX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/kxcpu)
set(KX_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(KX_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kxcpu)
