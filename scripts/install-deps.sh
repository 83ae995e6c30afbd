#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when run as
# root; otherwise names what is missing. The Windows toolchains and Wine are
# wanted too: where they cannot be installed, the Windows builds are skipped
# (scripts/test.sh says so) and everything else still runs. lintian checks
# the Debian packages (scripts/check-install.sh) where it can be installed.
set -euo pipefail

required=(cmake ninja-build g++ g++-multilib binutils googletest libgtest-dev libgmock-dev
          libbenchmark-dev libcli11-dev nlohmann-json3-dev valgrind)
windows=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64 wine32:i386)
optional=(lintian)

missing_of() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      printf '%s\n' "$package"
  done
}

mapfile -t missing_required < <(missing_of "${required[@]}")
mapfile -t missing_windows < <(missing_of "${windows[@]}")
mapfile -t missing_optional < <(missing_of "${optional[@]}")
[ ${#missing_required[@]} -eq 0 ] && [ ${#missing_windows[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  if [ ${#missing_windows[@]} -gt 0 ]; then
    echo "For the Windows builds: sudo dpkg --add-architecture i386 && sudo apt-get update &&" \
         "sudo apt-get install ${missing_windows[*]}" >&2
  fi
  if [ ${#missing_optional[@]} -gt 0 ]; then
    echo "To check the Debian packages: sudo apt-get install ${missing_optional[*]}" >&2
  fi
  if [ ${#missing_required[@]} -gt 0 ]; then
    echo "Missing packages: ${missing_required[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing_required[*]}" >&2
    exit 1
  fi
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing_windows[@]} -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
echo "Installing: ${missing_required[*]} ${missing_windows[*]} ${missing_optional[*]}"
apt-get update -qq
if [ ${#missing_required[@]} -gt 0 ]; then
  apt-get install -y -qq "${missing_required[@]}" >/dev/null
fi
if [ ${#missing_windows[@]} -gt 0 ] && ! apt-get install -y -qq "${missing_windows[@]}" >/dev/null; then
  echo "Could not install ${missing_windows[*]}: the Windows builds will be skipped" >&2
fi
if [ ${#missing_optional[@]} -gt 0 ] && ! apt-get install -y -qq "${missing_optional[@]}" >/dev/null; then
  echo "Could not install ${missing_optional[*]}: the Debian packages will not be checked by lintian" >&2
fi
# The downloaded packages are not needed once installed (over 1 GB with the
# Windows ones).
apt-get clean
