# Where an install puts each file, relative to the prefix.
#
# ELF systems: programs in bindir; libkxplatform in the libdir (on Debian
# its multiarch form, lib/<triplet>, whatever the prefix: the .deb installs
# there, and Debian's loader searches it under /usr/local too); the plug-in,
# which hosts load by path, in the private <libdir>/kxcpu/, the folder the
# registry's InstallPath names, with the reference generator in its
# CodeGenerator/; the registry in <sysconfdir>/kxcpu/ (KX_INSTALL_REGISTRY);
# headers in include/kxcpu/.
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
  # The registry an install reads, relative to its sysconfdir (the platform
  # library finds it from its own place: kx_sysconfdir in
  # codegen/cmake/KxRegistryFile.cmake and posix/machine_registry.cpp agree).
  # A multiarch libdir gets one per architecture, so that the libraries of
  # two architectures installed side by side each read the registry that
  # names their own plug-in and generators.
  if(CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR STREQUAL "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
    set(KX_INSTALL_REGISTRY kxcpu/${CMAKE_LIBRARY_ARCHITECTURE}/kxcpu.reg)
  else()
    set(KX_INSTALL_REGISTRY kxcpu/kxcpu.reg)
  endif()
endif()
set(KX_INSTALL_PLUGINDIR ${KX_INSTALL_GENERATOR_ROOT})
set(KX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/kxcpu)
set(KX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/kxcpu)
set(KX_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(KX_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kxcpu)
