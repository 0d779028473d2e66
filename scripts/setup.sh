#!/usr/bin/env bash
# Installs, only when missing, everything both builds and both test suites need on a fresh
# Debian machine, and prepares Wine's prefix without a display. Safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build g++-multilib g++-mingw-w64-i686 wine wine32:i386
  libgtest-dev:i386 googletest libmpfr-dev:i386 libpng-dev:i386 libcli11-dev
  libbenchmark-dev:i386 libcairo2-dev:i386 valgrind clang libclang-rt-14-dev llvm-14
)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q
  as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The first start of Wine creates its prefix; do it once here so tests do not pay for it.
export WINEDEBUG=-all
if [ ! -f "${WINEPREFIX:-$HOME/.wine}/system.reg" ]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
