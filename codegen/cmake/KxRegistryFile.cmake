# The default registry file: it registers libkxcodegen.so under the main, PKT
# and TL code generator keys. Used at configure time and, in script mode, at
# install time.

set(KX_REGISTRY_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/kxcpu.reg.in")

# The longest InstallPath the plug-in reads: 127 characters and the NUL.
set(KX_INSTALL_PATH_LIMIT 127)

# kx_write_registry_file(<file> <library directory>)
# InstallPath is the library directory followed by a backslash, since the
# plug-in appends "CodeGenerator\<name>" to it. A longer InstallPath than the
# plug-in reads makes every host find no code generator library, with nothing
# but 0x1802001 to show for it, so it is warned about here. (Its length is
# counted in bytes: exact for an ASCII path, too much for others.)
function(kx_write_registry_file file library_dir)
  set(install_path "${library_dir}/\\")
  string(LENGTH "${install_path}" length)
  if(length GREATER KX_INSTALL_PATH_LIMIT)
    message(WARNING
      "${file}: its InstallPath ${install_path} has ${length} characters, but the plug-in reads "
      "at most ${KX_INSTALL_PATH_LIMIT}: with this registry no host finds the code generator "
      "library (kxcpu says so and stops). Configure the build in a directory with a shorter path "
      "(cmake -B <shorter directory>) or install under a shorter prefix; or give hosts a .reg "
      "file of your own whose InstallPath is a shorter path to ${library_dir} (a symbolic link "
      "will do), with KX_REGISTRY or kxcpu --registry.")
  endif()
  string(REPLACE "\\" "\\\\" escaped "${library_dir}")
  string(REPLACE "\"" "\\\"" escaped "${escaped}")
  set(KX_REG_INSTALL_PATH "${escaped}/\\\\")
  configure_file("${KX_REGISTRY_TEMPLATE}" "${file}" @ONLY)
endfunction()
