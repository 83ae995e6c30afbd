# The default registry file: it registers libkxcodegen.so under the main, PKT
# and TL code generator keys. Used at configure time and, in script mode, at
# install time.

set(KX_REGISTRY_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/kxcpu.reg.in")

# kx_write_registry_file(<file> <library directory>)
# InstallPath is the library directory followed by a backslash, since the
# plug-in appends "CodeGenerator\<name>" to it.
function(kx_write_registry_file file library_dir)
  string(REPLACE "\\" "\\\\" escaped "${library_dir}")
  string(REPLACE "\"" "\\\"" escaped "${escaped}")
  set(KX_REG_INSTALL_PATH "${escaped}/\\\\")
  configure_file("${KX_REGISTRY_TEMPLATE}" "${file}" @ONLY)
endfunction()
