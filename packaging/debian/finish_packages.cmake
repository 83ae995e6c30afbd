# Run by cpack -G DEB after it has made the packages (CPACK_POST_BUILD_SCRIPTS):
# what CPack cannot be told. For a library in /usr/lib it writes a postinst
# and a postrm that run ldconfig; a Debian library package leaves that to
# dpkg's ldconfig trigger (its control file "triggers", given to CPack with
# the shlibs file), so libkxplatform0 is packed again without them.
find_program(kx_dpkg_deb dpkg-deb)
if(NOT kx_dpkg_deb)
  message(FATAL_ERROR "dpkg-deb is needed to finish the Debian packages")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "/libkxplatform0_[^/]*\\.deb$")
    continue()
  endif()
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/repacked")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND "${kx_dpkg_deb}" --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/postrm")
  execute_process(COMMAND "${kx_dpkg_deb}" --root-owner-group --build "${tree}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
  if(EXISTS "${package}.sha256")
    file(SHA256 "${package}" sum)
    get_filename_component(name "${package}" NAME)
    file(WRITE "${package}.sha256" "${sum}  ${name}\n")
  endif()
endforeach()
