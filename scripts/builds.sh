# The build configurations of scripts/run.sh and scripts/test.sh, sourced by
# both so that the native build of one is the native build of the other.
# kx_build_flags <name>: the cmake flags of a build, one per line.
kx_build_flags() {
  printf '%s\n' -G Ninja -DKX_WARNINGS_AS_ERRORS=ON
  # The native build is Release, where the instruction budget (bench/) is a
  # test; the others keep their debug information.
  if [ "$1" = native ]; then echo -DCMAKE_BUILD_TYPE=Release; else echo -DCMAKE_BUILD_TYPE=RelWithDebInfo; fi
  case "$1" in
    native) ;;
    asan) echo -DKX_SANITIZE=ON ;;
    i386) echo "-DCMAKE_TOOLCHAIN_FILE=$kx_root/cmake/toolchains/linux-i386.cmake" ;;
    clang) echo -DCMAKE_C_COMPILER=clang; echo -DCMAKE_CXX_COMPILER=clang++ ;;
    # ThreadSanitizer over the libraries and the tests where threads meet:
    # the stress test, the platform library, the bridge, the plug-in.
    tsan) echo -DCMAKE_C_COMPILER=clang; echo -DCMAKE_CXX_COMPILER=clang++; echo -DKX_TSAN=ON
          echo -DKX_BUILD_TOOLS=OFF; echo "-DKX_TEST_AREAS=threads;platform;bridge;plugin;end_to_end" ;;
    # The fuzz targets, each fuzzed for a few seconds from its seeds (fuzz/).
    fuzz) echo -DCMAKE_C_COMPILER=clang; echo -DCMAKE_CXX_COMPILER=clang++; echo -DKX_BUILD_FUZZERS=ON
          echo -DKX_BUILD_TESTS=OFF ;;
    win32) echo "-DCMAKE_TOOLCHAIN_FILE=$kx_root/cmake/toolchains/mingw-w64-i686.cmake"
           echo "-DKX_REFERENCE_KXCPU=$kx_root/build/native/bin/kxcpu" ;;
    win64) echo "-DCMAKE_TOOLCHAIN_FILE=$kx_root/cmake/toolchains/mingw-w64-x86_64.cmake"
           echo "-DKX_REFERENCE_KXCPU=$kx_root/build/native/bin/kxcpu" ;;
  esac
}

# kx_clang_runtime <file>: clang's runtime library of that name exists.
kx_clang_runtime() {
  command -v clang >/dev/null && [ -f "$(clang --print-file-name="$1")" ]
}

# kx_build_missing <name>: the programs a build needs that this machine lacks.
kx_build_missing() {
  local needed=()
  case "$1" in
    clang) needed=(clang clang++) ;;
    tsan) needed=(clang clang++)
          kx_clang_runtime libclang_rt.tsan-x86_64.a || printf '%s ' "clang's ThreadSanitizer runtime" ;;
    fuzz) needed=(clang clang++)
          kx_clang_runtime libclang_rt.fuzzer-x86_64.a || printf '%s ' "clang's libFuzzer" ;;
    win32) needed=(i686-w64-mingw32-g++-posix wine wineserver) ;;
    win64) needed=(x86_64-w64-mingw32-g++-posix wine wineserver) ;;
  esac
  local program
  for program in "${needed[@]}"; do
    command -v "$program" >/dev/null || printf '%s ' "$program"
  done
}

# kx_configure <name>: configures build/<name>; its output goes to configure.log.
kx_configure() {
  local dir="$kx_root/build/$1"
  mkdir -p "$dir"
  local flags
  mapfile -t flags < <(kx_build_flags "$1")
  cmake -S "$kx_root" -B "$dir" "${flags[@]}" >"$dir/configure.log" 2>&1
}
