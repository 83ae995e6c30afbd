#!/usr/bin/env bash
# Builds everything and runs every test in the three builds: native x86-64,
# AddressSanitizer + UndefinedBehaviorSanitizer, and i386; then, where clang
# is installed, once more with clang. A compiler warning fails the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)

run_build() {
  local name=$1
  shift
  local dir="$root/build/$name"
  echo "==== $name build"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_WARNINGS_AS_ERRORS=ON \
    "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

# Release, where the instruction budget (bench/) is a test.
run_build native -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_build asan -DKX_SANITIZE=ON
# The i386 flags only take effect when a build directory is configured first.
rm -rf "$root/build/i386"
CFLAGS=-m32 CXXFLAGS=-m32 LDFLAGS=-m32 run_build i386
if command -v clang++ >/dev/null; then
  run_build clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
echo "==== all builds passed"
