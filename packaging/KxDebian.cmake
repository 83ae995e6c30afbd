# The Debian packages of the /usr install, one per component:
#   libkxplatform0  platform     libkxplatform.so.0, with its shlibs file
#   kxcpu-plugin    plugin       the plug-in and the reference generator in
#                                <libdir>/kxcpu/, the registry of the
#                                architecture in /etc/kxcpu/<triplet>/
#   libkxcpu-dev    development  headers, CMake package, pkg-config, the .so link
#   kxcpu           tool         the program, its man page and the documents
# The three with architecture-specific paths are Multi-Arch: same, so that
# the amd64 and i386 packages install side by side (a 32-bit host on a
# 64-bit machine); kxcpu is Multi-Arch: foreign. Each has the DEP-5
# copyright and the changelog in /usr/share/doc/<package>/, the same bytes
# on every architecture, and its binaries stripped (the Release build holds
# no debug information to keep in a -dbgsym package).
include(${PROJECT_SOURCE_DIR}/codegen/cmake/KxRegistryFile.cmake)  # kx_sysconfdir
if(NOT KX_GZIP)
  message(FATAL_ERROR "gzip is needed for the man page and changelogs of the Debian packages")
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL platform plugin development tool)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# install(CODE) writes the registry file into DESTDIR, under /etc.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(KX_I386)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
endif()

# The packages' dependencies on the C and C++ runtime come from
# dpkg-shlibdeps, which finds libkxplatform in the build tree; those among
# the packages themselves are written here (one version: they are built together).
find_program(KX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${KX_LIBRARY_DIR})
  set(kx_runtime "")
else()
  set(kx_runtime libc6 libgcc-s1 libstdc++6)
endif()
set(kx_same "(= ${PROJECT_VERSION})")

# kx_debian_package(<component> <package> <section> <Multi-Arch> <depends> <summary> <description>)
# <depends>: a list of the package's dependencies besides those dpkg-shlibdeps
# finds. The copyright and changelog are the package's only: EXCLUDE_FROM_ALL
# keeps them out of a plain cmake --install.
function(kx_debian_package component name section multi_arch depends summary description)
  string(TOUPPER ${component} c)
  set(depends ${kx_runtime} ${depends})
  list(JOIN depends ", " depends)
  set(CPACK_DEBIAN_${c}_PACKAGE_NAME ${name} PARENT_SCOPE)
  # CPack has no variable for Multi-Arch: the field follows the Section line.
  set(CPACK_DEBIAN_${c}_PACKAGE_SECTION "${section}\nMulti-Arch: ${multi_arch}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_PACKAGE_DEPENDS "${depends}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_DESCRIPTION "${summary}\n${description}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_FILE_NAME DEB-DEFAULT PARENT_SCOPE)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright ${kx_debian_changelog}
          DESTINATION share/doc/${name} COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()

# The changelog's newest entry is this version's.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog kx_changelog_top LIMIT_COUNT 1)
if(NOT kx_changelog_top MATCHES "^kxcpu \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins with \"${kx_changelog_top}\": "
                      "give version ${PROJECT_VERSION} an entry there")
endif()
set(kx_debian_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${kx_debian_changelog}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog
  COMMAND ${KX_GZIP} -n -9 -f ${CMAKE_CURRENT_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog VERBATIM)
add_custom_target(kxcpu_debian_changelog ALL DEPENDS ${kx_debian_changelog})

set(kx_about
  "KXCPU_PLC_VA is a plug-in that engineering tools load to turn PLC device\ndesignations written as text (D100, M0, X1F, ZR10) into the packed\nbinary device records that generated communication code uses.")
kx_debian_package(platform libkxplatform0 libs same ""
  "platform services of the KXCPU_PLC_VA plug-in"
  "${kx_about}\n.\nThis package holds libkxplatform, which the plug-in, its hosts and its\ncode generator libraries share: the host string type, task memory, the\nread-only registry, dynamic loading and module registration.")
# The shlibs file: a program linked with libkxplatform.so.0 needs this
# version or a later one of the same major (docs/compatibility.md). The
# loader cache is dpkg's ldconfig trigger's to update (finish_packages.cmake).
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/platform/shlibs
     "libkxplatform ${PROJECT_VERSION_MAJOR} libkxplatform0 (>= ${PROJECT_VERSION})\n")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/platform/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_PLATFORM_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_BINARY_DIR}/platform/shlibs ${CMAKE_CURRENT_BINARY_DIR}/platform/triggers)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/debian/finish_packages.cmake)

kx_debian_package(plugin kxcpu-plugin libs same "libkxplatform0 ${kx_same}"
  "KXCPU_PLC_VA plug-in and reference code generator library"
  "${kx_about}\n.\nThis package holds the plug-in, which hosts load by path from\n/usr/lib/<triplet>/kxcpu/, the reference code generator library for this\ncontroller series below it, and the registry that names them,\n/etc/kxcpu/<triplet>/kxcpu.reg, with kxcpu.reg.d/ beside it for the\nregistry fragments of other generator packages.")
# dpkg keeps a changed registry file on upgrade and removes it on purge.
kx_sysconfdir(kx_etc /usr ${CMAKE_INSTALL_SYSCONFDIR})
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/plugin/conffiles "${kx_etc}/${KX_INSTALL_REGISTRY}\n")
set(CPACK_DEBIAN_PLUGIN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/plugin/conffiles)

kx_debian_package(development libkxcpu-dev libdevel same
  "libkxplatform0 ${kx_same};kxcpu-plugin ${kx_same};kxcpu ${kx_same}"
  "development files for hosts and code generators of KXCPU_PLC_VA"
  "${kx_about}\n.\nThis package holds the C headers and the C++ header for hosts, the\nheader of the code generator contract, the CMake package\n(find_package(kxcpu)) and the pkg-config files kxcpu and kxcpu-generator.")

kx_debian_package(tool kxcpu devel foreign "libkxplatform0 (>= ${PROJECT_VERSION});kxcpu-plugin ${kx_same}"
  "command-line host of the KXCPU_PLC_VA plug-in"
  "${kx_about}\n.\nkxcpu loads the plug-in as an engineering tool does and converts,\ncheck-converts and turns back into text the designations of a list, and\nchecks a code generator library against its contract (kxcpu conform).\nThe documents of the project are in /usr/share/doc/kxcpu/.")
