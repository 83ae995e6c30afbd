# The header-only libraries kxcpu needs (CLI11, nlohmann json), as global
# targets. A cross build uses the build machine's copies too: their own
# package files would put the build machine's /usr/include on the cross
# compiler's path, so it gets a target over a folder that holds only the
# library's headers.

# kx_header_only(<package> <target> <header folder>): sets <package>_FOUND.
function(kx_header_only package target folder)
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(${package} CONFIG QUIET)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES IMPORTED_GLOBAL TRUE)
    endif()
  else()
    find_path(kx_${package}_root ${folder} PATHS /usr/include /usr/local/include
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(kx_${package}_root)
      set(shim ${PROJECT_BINARY_DIR}/header-only/${package})
      file(MAKE_DIRECTORY ${shim})
      file(CREATE_LINK ${kx_${package}_root}/${folder} ${shim}/${folder} SYMBOLIC)
      add_library(${target} INTERFACE IMPORTED GLOBAL)
      set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${shim})
    endif()
  endif()
  if(TARGET ${target})
    set(${package}_FOUND TRUE PARENT_SCOPE)
  else()
    set(${package}_FOUND FALSE PARENT_SCOPE)
  endif()
endfunction()

kx_header_only(CLI11 CLI11::CLI11 CLI)
kx_header_only(nlohmann_json nlohmann_json::nlohmann_json nlohmann)
