# The default registry file: it registers the reference generator under the
# main, PKT and TL code generator keys. Used at configure time and, in script
# mode, at install time; kxcpu registry --write fills in the same template
# the same way (tools/kxcpu/commands/registry_file.cpp), and a test holds the two to
# the same bytes.

set(KX_REGISTRY_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/kxcpu.reg.in")
include("${CMAKE_CURRENT_LIST_DIR}/KxUtf16.cmake")

# The longest InstallPath the plug-in reads: 127 characters and the NUL.
set(KX_INSTALL_PATH_LIMIT 127)

# kx_windows_path(<out var> <path>): the path as a Windows program names it.
# An absolute POSIX path (a cross build run under Wine) is on drive Z:, which
# Wine maps to /.
function(kx_windows_path out path)
  if(path MATCHES "^/")
    set(path "Z:${path}")
  endif()
  string(REPLACE "/" "\\" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# kx_write_registry_file(<file> <library directory> <generator file name> [WINDOWS])
# InstallPath is the library directory followed by a backslash, since the
# plug-in appends "CodeGenerator\<name>" to it; with WINDOWS the directory is
# written as a Windows path and the file as regedit writes it: UTF-16LE with
# a byte order mark, CRLF line ends. A longer InstallPath than the plug-in reads makes
# every host find no code generator library, with nothing but 0x1802001 to
# show for it, so it is warned about here. Its length is counted in UTF-16
# units, as the plug-in reads it.
function(kx_write_registry_file file library_dir generator_name)
  cmake_parse_arguments(ARG "WINDOWS" "" "" ${ARGN})
  if(ARG_WINDOWS)
    kx_windows_path(install_path "${library_dir}")
    string(REGEX REPLACE "\\\\$" "" install_path "${install_path}")
    string(APPEND install_path "\\")
  else()
    set(install_path "${library_dir}/\\")
  endif()
  kx_utf16_length(length "${install_path}")
  if(length GREATER KX_INSTALL_PATH_LIMIT)
    message(WARNING
      "${file}: its InstallPath ${install_path} has ${length} characters, but the plug-in reads "
      "at most ${KX_INSTALL_PATH_LIMIT}: with this registry no host finds the code generator "
      "library (kxcpu says so and stops). Configure the build in a directory with a shorter path "
      "(cmake -B <shorter directory>) or install under a shorter prefix; or give hosts a .reg "
      "file of your own whose InstallPath is a shorter path to ${library_dir} (a symbolic link "
      "will do), with KX_REGISTRY or kxcpu --registry.")
  endif()
  string(REPLACE "\\" "\\\\" escaped "${install_path}")
  string(REPLACE "\"" "\\\"" escaped "${escaped}")
  set(KX_REG_INSTALL_PATH "${escaped}")
  set(KX_REG_GENERATOR_NAME "${generator_name}")
  if(ARG_WINDOWS)
    file(READ "${KX_REGISTRY_TEMPLATE}" template)
    string(CONFIGURE "${template}" text @ONLY)
    string(REPLACE "\n" "\r\n" text "${text}")
    kx_write_utf16le_file("${file}" "${text}")
  else()
    configure_file("${KX_REGISTRY_TEMPLATE}" "${file}" @ONLY)
  endif()
endfunction()

# kx_sysconfdir(<out var> <prefix> <sysconfdir>): the configuration folder
# of an install under <prefix>, by the rule of GNUInstallDirs: a relative
# sysconfdir lies under the prefix, except for the prefixes / and /usr
# (/etc) and /opt/<name> (/etc/opt/<name>). posix/machine_registry.cpp
# follows the same rule at run time.
function(kx_sysconfdir out prefix sysconfdir)
  string(REGEX REPLACE "/+$" "" prefix "${prefix}")
  if(IS_ABSOLUTE "${sysconfdir}")
    set(dir "${sysconfdir}")
  elseif(prefix STREQUAL "" OR prefix STREQUAL "/usr")
    set(dir "/${sysconfdir}")
  elseif(prefix MATCHES "^/opt/[^/]+$")
    set(dir "/${sysconfdir}${prefix}")
  else()
    set(dir "${prefix}/${sysconfdir}")
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# kx_install_registry_file(<generator root> <sysconfdir> <registry> <generator file name>),
# at install time: the registry file of the tree under CMAKE_INSTALL_PREFIX,
# whose InstallPath is <prefix>/<generator root>/, as <registry> in the
# tree's sysconfdir, and beside it the empty folder kxcpu.reg.d/ for the
# fragments of other packages.
function(kx_install_registry_file generator_root sysconfdir registry generator_name)
  string(REGEX REPLACE "(.)/+$" "\\1" prefix "${CMAKE_INSTALL_PREFIX}")
  kx_sysconfdir(etc "${prefix}" "${sysconfdir}")
  set(file "${etc}/${registry}")
  message(STATUS "Installing: $ENV{DESTDIR}${file}")
  kx_write_registry_file("$ENV{DESTDIR}${file}" "${prefix}/${generator_root}" ${generator_name})
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${file}.d")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "$ENV{DESTDIR}${file}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
