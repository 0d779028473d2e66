#!/usr/bin/env bash
# Installs, only when missing, everything both builds and both test suites need on a fresh
# Debian machine, and prepares Wine's prefix without a display. Safe to run again. The preview
# page needs emscripten and chromium from Debian and playwright-core from the npm registry, at
# the version web/package-lock.json pins, and a Node.js new enough for it (see the end).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++-multilib g++-mingw-w64-i686 wine wine32:i386
  libgtest-dev:i386 googletest libmpfr-dev:i386 libpng-dev:i386 libcli11-dev
  libbenchmark-dev:i386 libcairo2-dev:i386 valgrind clang libclang-rt-14-dev llvm-14
  emscripten chromium
  libz-mingw-w64-dev dpkg-dev
)
# Node.js and npm from Debian only where the machine has none of its own.
command -v npm >/dev/null || packages+=(nodejs npm)

# The 64-bit build of the frei0r plugin (preset linux-x86_64), the hosts it is tested in and
# the Kdenlive effect descriptions its own is checked against. The tool tests run the README's
# video commands with the same ffmpeg.
packages+=(
  libgtest-dev:amd64 libpng-dev:amd64 libmpfr-dev:amd64 libbenchmark-dev:amd64
  libcairo2-dev:amd64 frei0r-plugins-dev ffmpeg melt gstreamer1.0-tools gstreamer1.0-plugins-bad
  kdenlive-data libxml2-utils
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

# libpng for the Windows renderer: Debian has zlib for MinGW but no MinGW libpng, so CMake builds
# it from Debian's own source package, at the version of the Linux build's libpng, unpacked here.
libpng_src=/usr/local/src/libpng1.6
if [ ! -f "$libpng_src/png.c" ]; then
  if ! apt-get indextargets --format '$(CREATED_BY)' | grep -qx Sources; then
    # Source lists beside the binary ones, from the same archives.
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        as_root tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    else
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
        as_root tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    fi
    as_root apt-get update -q
  fi
  # The Linux build's version first; an archive may serve the sources of an older one only.
  unpack=$(mktemp -d)
  for version in "$(dpkg-query -W -f='${source:Version}' libpng-dev:i386)" \
    $(apt-cache showsrc libpng1.6 | sed -n 's/^Version: //p' | sort -rV); do
    (cd "$unpack" && apt-get source -q "libpng1.6=$version" >/dev/null 2>&1) && break
    rm -rf "${unpack:?}"/*
  done
  as_root mkdir -p "$(dirname "$libpng_src")"
  as_root mv "$unpack"/libpng1.6-*/ "$libpng_src"
  rm -rf "$unpack"
fi

# The packages that DIR/package-lock.json pins, installed whenever the lock file is newer than
# what is installed; npm ci checks every download against the lock file's hash.
npm_ci_when_stale() {
  local installed=$1/node_modules/.package-lock.json
  if [ ! -f "$installed" ] || [ "$1/package-lock.json" -nt "$installed" ]; then
    npm ci --prefix "$1" --no-audit --no-fund --loglevel=error
  fi
}

# The browser test's packages.
npm_ci_when_stale web

# The Node.js that the page's tools and the browser test run on (scripts/page_node.sh picks it)
# must meet those packages' engines ranges. Where the machine's own does not (Debian 12's is 18), the
# npm registry's packaged Node.js binary goes into web/node/, at the version and hash that
# web/node/package-lock.json pins; the machine's node is left as it is.
if ! bash scripts/page_node.sh >/dev/null 2>&1; then
  npm_ci_when_stale web/node
fi
# Still none: stop here with page_node.sh's reasons rather than fail in a test later.
page_node=$(bash scripts/page_node.sh)
echo "setup: the preview page's tools run on $page_node ($("$page_node" --version))"
