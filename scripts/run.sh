#!/usr/bin/env bash
# Builds the plug-in, the reference code generator and kxcpu, then
# check-converts and converts the sample device list.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
dir="$root/build/native"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "$(nproc)" --target kxcpu KXCPU_PLC_VA kxcodegen
status=0
echo "== kxcpu check -i samples/devices.txt"
"$dir/bin/kxcpu" check -i "$root/samples/devices.txt" || status=$?
echo
echo "== kxcpu convert --points 10 -i samples/devices.txt"
"$dir/bin/kxcpu" convert --points 10 -i "$root/samples/devices.txt" || status=$?
exit "$status"
