#!/usr/bin/env bash
# The native build as programs outside the tree use it, after its tests:
#  1. installed into a prefix, the examples build against it as a project of
#     their own (find_package(kxcpu)) and run: host_demo with the installed
#     plug-in and registry, the minimal generator through kxcpu --registry
#     and kxcpu conform;
#  2. the same two sources built with pkg-config alone (kxcpu,
#     kxcpu-generator) and run;
#  3. a project that takes the source tree with add_subdirectory builds and
#     runs host_demo, with neither kxcpu nor the tests built;
#  4. the Debian packages (cpack -G DEB), checked by lintian when it is
#     installed (any error or warning fails), installed with dpkg -i,
#     `kxcpu check D100` from PATH, purged, and nothing of them left. Given an
#     i386 build tree too, its packages install beside the amd64 ones and
#     its kxcpu converts through the i386 registry. Installed only as root
#     with dpkg, and not over one of these packages already installed:
#     otherwise one line says why not.
# Usage: scripts/check-install.sh [native build tree [i386 build tree]]; the
# logs are in build/install/. Prints one line; exit status 0 when every step passed.
set -uo pipefail
kx_root=$(cd "$(dirname "$0")/.." && pwd)
native=${1:-$kx_root/build/native}
i386=${2:-}
work=$kx_root/build/install
jobs=${KX_JOBS:-$(nproc)}
rm -rf "$work" && mkdir -p "$work"
log=$work/check.log
# The install's InstallPath must stay within the 127 characters the plug-in
# reads: a short temporary prefix.
tmp=$(mktemp -d /tmp/kxcpu-install-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
unset KX_REGISTRY KXCPU_PLUGIN

step() {  # step <what> <command>...: runs it with its output in the log
  echo "== $1" >>"$log"
  shift
  "$@" >>"$log" 2>&1 || { echo "failed: $*" >>"$log"; return 1; }
}
fail() {
  echo "install: $1 failed; build/install/check.log says why:"
  tail -30 "$log"
  exit 1
}

step "install" cmake --install "$native" --prefix "$prefix" || fail "cmake --install"
pc=$(dirname "$(find "$prefix" -name kxcpu.pc)")
libdir=$(PKG_CONFIG_PATH=$pc pkg-config --variable=libdir kxcpu)
plugin=$(PKG_CONFIG_PATH=$pc pkg-config --variable=plugin kxcpu)
kxcpu=$(PKG_CONFIG_PATH=$pc pkg-config --variable=kxcpu kxcpu-generator)

# 1. find_package
examples=$work/examples
step "examples: configure against the prefix" \
  cmake -S "$kx_root/examples" -B "$examples" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" &&
  step "examples: build" cmake --build "$examples" -j "$jobs" &&
  step "host_demo, the installed plug-in and registry" "$examples/host_demo" "$plugin" &&
  step "host_cpp (kxcpu.hpp), the plug-in kxcpu::host names" "$examples/host_cpp/host_cpp" D100 W1A &&
  step "kxcpu --registry, the minimal generator" \
    "$kxcpu" check --registry "$examples/minimal_generator/minimal_generator.reg" D100 X10 W1A &&
  step "kxcpu conform, the minimal generator" \
    "$kxcpu" conform "$examples/minimal_generator/CodeGenerator/libminimal_generator.so" ||
  fail "find_package(kxcpu)"

# 2. pkg-config
generator=$work/pkg-config/CodeGenerator/libminimal_generator.so
mkdir -p "$(dirname "$generator")"
export PKG_CONFIG_PATH=$pc
step "host_demo with pkg-config kxcpu" \
  cc -std=c11 -o "$work/pkg-config/host_demo" "$kx_root/examples/host_demo.c" \
     $(pkg-config --cflags --libs kxcpu) "-Wl,-rpath,$libdir" &&
  step "host_demo (pkg-config)" "$work/pkg-config/host_demo" "$plugin" D100 &&
  step "the minimal generator with pkg-config kxcpu-generator" \
    cc -std=c11 -shared -fPIC -fvisibility=hidden -Wl,-z,defs -o "$generator" \
       "$kx_root/examples/minimal_generator/minimal_generator.c" $(pkg-config --cflags --libs kxcpu-generator) &&
  step "kxcpu conform, the minimal generator (pkg-config)" "$kxcpu" conform "$generator" ||
  fail "pkg-config"
unset PKG_CONFIG_PATH

# 3. add_subdirectory
consumer=$work/subproject
mkdir -p "$consumer/source"
cat >"$consumer/source/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(kxcpu_consumer LANGUAGES C CXX)
add_subdirectory("$kx_root" kxcpu)
add_executable(consumer_host "$kx_root/examples/host_demo.c")
target_link_libraries(consumer_host PRIVATE kxcpu::host)
add_custom_target(run_host ALL
  COMMAND \${CMAKE_COMMAND} -E echo "host_demo with" \$<TARGET_FILE:kxcpu::reference_generator>
  COMMAND consumer_host \$<TARGET_FILE:kxcpu::plugin> D100)
EOF
step "subproject: configure" cmake -S "$consumer/source" -B "$consumer/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug &&
  step "subproject: build, and run host_demo" cmake --build "$consumer/build" -j "$jobs" &&
  step "subproject: neither kxcpu nor the tests" test ! -e "$consumer/build/kxcpu/bin/kxcpu" -a \
                                                      ! -e "$consumer/build/kxcpu/tests" ||
  fail "add_subdirectory"

# 4. the Debian packages
debs=$work/deb
packages=(libkxplatform0 kxcpu-plugin libkxcpu-dev kxcpu)
step "cpack -G DEB" cpack --config "$native/CPackConfig.cmake" -G DEB -B "$debs/native" || fail "cpack"
side_by_side=""
if [ -n "$i386" ]; then
  step "cpack -G DEB, the i386 build" cpack --config "$i386/CPackConfig.cmake" -G DEB -B "$debs/i386" ||
    fail "cpack of the i386 build"
  side_by_side=yes
fi
# Any error or warning of lintian fails the step.
if command -v lintian >/dev/null; then
  step "lintian" sh -c 'lintian "$@" 2>&1 | grep -v "^running with root privileges" | tee /dev/stderr | \
                        { ! grep -q "^[EW]: "; }' lintian "$debs"/*/*.deb || fail "lintian"
  checked="lintian-clean"
else
  checked="not checked by lintian (not installed)"
fi
names="$(cd "$debs/native" && ls *.deb | tr '\n' ' ')"
why_not=""
if [ "$(id -u)" -ne 0 ] || ! command -v dpkg >/dev/null; then
  why_not="not root, or no dpkg"
else
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "install ok installed" &&
      why_not="the package $package is installed on this machine already"
  done
fi
if [ -n "$why_not" ]; then
  echo "install: find_package, pkg-config and add_subdirectory passed; ${names% } built, $checked, not installed: $why_not"
  exit 0
fi

# The amd64 packages, and the i386 libraries side by side (kxcpu, Multi-Arch:
# foreign, once); each architecture converts through the registry in
# /etc/kxcpu/<triplet>/ that its libkxplatform reads: the i386 kxcpu of its
# package, run from where it is unpacked, with the installed i386 plug-in.
to_install=("$debs"/native/*.deb)
[ -n "$side_by_side" ] && to_install+=($(ls "$debs"/i386/*.deb | grep -v '/kxcpu_'))
step "dpkg -i" dpkg -i "${to_install[@]}" || fail "dpkg -i"
# Each package by its architecture: two of each are installed side by side.
native_arch=$(dpkg --print-architecture)
installed=(kxcpu)
for package in libkxplatform0 kxcpu-plugin libkxcpu-dev; do
  installed+=("$package:$native_arch")
  [ -n "$side_by_side" ] && installed+=("$package:i386")
done
files=$(dpkg -L "${installed[@]}")
native_triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
converts() {  # converts <triplet> <kxcpu> [--plugin PATH]: D100 through /etc/kxcpu/<triplet>/kxcpu.reg
  local triplet=$1
  shift
  (cd / && "$@" check D100) && (cd / && "$@" info) | grep -q "/etc/kxcpu/$triplet/kxcpu.reg"
}
step "kxcpu from PATH is the package's" test "$(command -v kxcpu)" = /usr/bin/kxcpu &&
  step "kxcpu check D100 from PATH, through /etc/kxcpu/$native_triplet/" converts "$native_triplet" kxcpu
converted=$?
if [ $converted -eq 0 ] && [ -n "$side_by_side" ]; then
  mkdir -p "$work/i386-kxcpu"
  step "the i386 kxcpu, unpacked" dpkg-deb -x "$(ls "$debs"/i386/kxcpu_*.deb)" "$work/i386-kxcpu" &&
    step "the i386 kxcpu check D100, through /etc/kxcpu/i386-linux-gnu/" converts i386-linux-gnu \
      "$work/i386-kxcpu/usr/bin/kxcpu" --plugin /usr/lib/i386-linux-gnu/kxcpu/libKXCPU_PLC_VA.so
  converted=$?
fi
step "dpkg --purge" dpkg --purge "${installed[@]}" ||
  fail "dpkg --purge"
[ $converted -eq 0 ] || fail "converting through the installed packages"
left=""
for file in $files; do
  [ -d "$file" ] || [ ! -e "$file" ] || left+=" $file"
done
[ -e /etc/kxcpu ] && left+=" /etc/kxcpu"
[ -z "$left" ] || { echo "left after dpkg --purge:$left" >>"$log"; fail "removing the packages"; }
if [ -n "$side_by_side" ]; then
  arches="amd64 and i386 side by side, each converting through its own registry"
else
  arches="amd64; no i386 build given"
fi
echo "install: find_package, pkg-config, add_subdirectory; ${names% } $checked, installed ($arches), used from PATH and purged"
