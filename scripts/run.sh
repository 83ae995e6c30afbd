#!/usr/bin/env bash
# Builds the plug-in, the reference code generator and kxcpu, then
# check-converts and converts the sample device list.
set -euo pipefail
kx_root=$(cd "$(dirname "$0")/.." && pwd)
source "$kx_root/scripts/builds.sh"
"$kx_root/scripts/install-deps.sh"
dir="$kx_root/build/native"
kx_configure native || { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" -j "${KX_JOBS:-$(nproc)}" --target kxcpu KXCPU_PLC_VA kxcodegen
status=0
echo "== kxcpu check -i samples/devices.txt"
"$dir/bin/kxcpu" check -i "$kx_root/samples/devices.txt" || status=$?
echo
echo "== kxcpu convert --points 10 -i samples/devices.txt"
"$dir/bin/kxcpu" convert --points 10 -i "$kx_root/samples/devices.txt" || status=$?
exit "$status"
