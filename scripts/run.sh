#!/usr/bin/env bash
# Builds the plug-in and runs the demo host on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
dir="$root/build/native"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "$(nproc)" --target host_demo KXCPU_PLC_VA
"$dir/bin/host_demo" "$dir/lib/libKXCPU_PLC_VA.so" "$@"
