#!/usr/bin/env bash
# Builds everything and runs every test in each build: native x86-64,
# AddressSanitizer + UndefinedBehaviorSanitizer, i386, clang, and the Windows
# DLLs (i686 and x86-64, tested under Wine), then ThreadSanitizer over the
# tests where threads meet, and a few seconds of each fuzz target. A compiler
# warning fails a build. After the native and i386 builds, "install" uses the
# native one as programs outside the tree do (scripts/check-install.sh:
# find_package, pkg-config, add_subdirectory, the Debian packages), with the
# i386 packages beside the amd64 ones when the i386 build ran and passed.
# Prints one line per build, and the failures of a failing build in full;
# each build keeps its whole log in build/<name>/ (configure.log, build.log,
# test.log). A passed build's tree is removed but for those logs once no
# later build of the run uses it: the trees and the Windows builds' Wine
# prefixes take about 6 GB together, more than a machine may spare.
# KX_KEEP_BUILDS=1 keeps every tree (so that the next run is incremental).
# KX_JOBS sets the parallelism (default: the number of cores); KX_BUILDS
# picks builds (default: all of them).
set -uo pipefail
kx_root=$(cd "$(dirname "$0")/.." && pwd)
source "$kx_root/scripts/builds.sh"
"$kx_root/scripts/install-deps.sh" || exit 1
jobs=${KX_JOBS:-$(nproc)}
builds=(${KX_BUILDS:-native asan i386 install clang win32 win64 tsan fuzz})
passed=()

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
failed=()
started=$SECONDS

# The install step: on the native build, once its tests have passed, and
# the i386 build when it has passed in this run.
run_install() {
  local begin=$SECONDS line i386=()
  if [[ " ${failed[*]} " == *" native "* ]] || [ ! -x "$kx_root/build/native/bin/kxcpu" ]; then
    echo "==== install: skipped, the native build has not passed"
    return 0
  fi
  [[ " ${passed[*]} " == *" i386 "* ]] && [ -x "$kx_root/build/i386/bin/kxcpu" ] && i386=("$kx_root/build/i386")
  line=$(KX_JOBS=$jobs "$kx_root/scripts/check-install.sh" "$kx_root/build/native" "${i386[@]}")
  local status=$?
  echo "==== $line ($((SECONDS - begin)) s)"
  return $status
}

run_build() {
  [ "$1" = install ] && { run_install; return; }
  local name=$1 dir="$kx_root/build/$1" begin=$SECONDS
  local missing
  missing=$(kx_build_missing "$name")
  if [ -n "$missing" ]; then
    echo "==== $name: skipped, this machine lacks ${missing% } (scripts/install-deps.sh installs it as root)"
    return 0
  fi
  if ! kx_configure "$name"; then
    echo "==== $name: configuring failed"
    cat "$dir/configure.log"
    return 1
  fi
  if ! cmake --build "$dir" -j "$jobs" >"$dir/build.log" 2>&1; then
    echo "==== $name: building failed"
    # Each failed step with what the compiler or linker said, up to the next step.
    awk '/^FAILED:/ { shown = 1 } /^\[[0-9]+\/[0-9]+\] / { shown = 0 } shown' "$dir/build.log" |
      grep -v '^ninja: build stopped' || tail -50 "$dir/build.log"
    return 1
  fi
  if ! ctest --test-dir "$dir" -j "$jobs" --timeout 600 --output-on-failure >"$dir/test.log" 2>&1; then
    echo "==== $name: tests failed ($((SECONDS - begin)) s)"
    # The output of each failed test as the run printed it, and the list of
    # them: not run again, so that a failure that comes and goes is shown too.
    awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { shown = $0 !~ /(Passed|Skipped)/ }
         /^[0-9]+% tests passed/ { shown = 0 }
         /^The following tests FAILED:/ { shown = 1 }
         shown' "$dir/test.log"
    return 1
  fi
  echo "==== $name: $(grep -Eo '[0-9]+ tests passed|tests passed, 0 tests failed out of [0-9]+' "$dir/test.log" |
                      grep -Eo '[0-9]+$' | tail -1) tests passed ($((SECONDS - begin)) s)"
}

# users_of <name>: the builds that use the tree of build <name>.
users_of() {
  case "$1" in
    native) echo install win32 win64 ;;
    i386) echo install ;;
  esac
}

# prune_unused <later build>...: removes the tree of each passed build that
# none of the later builds uses, all but its logs.
pruned=()
prune_unused() {
  local name user
  for name in "${passed[@]}"; do
    [[ $name = install || " ${pruned[*]} " == *" $name "* ]] && continue
    for user in $(users_of "$name"); do
      [[ " $* " == *" $user "* ]] && continue 2
    done
    find "$kx_root/build/$name" -mindepth 1 -maxdepth 1 ! -name '*.log' -exec rm -rf {} +
    pruned+=("$name")
  done
}

for ((i = 0; i < ${#builds[@]}; i++)); do
  if run_build "${builds[i]}"; then passed+=("${builds[i]}"); else failed+=("${builds[i]}"); fi
  [ -n "${KX_KEEP_BUILDS:-}" ] || prune_unused "${builds[@]:i+1}"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "==== failed: ${failed[*]} ($((SECONDS - started)) s)"
  exit 1
fi
echo "==== all builds passed ($((SECONDS - started)) s)"
