#!/usr/bin/env bash
# Builds the packages in build/package/, each version the project's (CMakeLists.txt), and prints
# each one's path as a line of its own, the last line last built:
#   --windows  for Windows users: vorlane-<version>-win32.zip with vorlane.dll,
#              vorlane-render.exe and README.txt, from the windows-i686 preset;
#   --deb      the frei0r plugin for ffmpeg, melt and GStreamer: vorlane-frei0r_<version>_amd64.deb,
#              installing /usr/lib/frei0r-1/vorlane.so, from the linux-x86_64 preset.
# Without an option, both (the zip last).
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  --windows) windows=1 deb=0 ;;
  --deb) windows=0 deb=1 ;;
  "") windows=1 deb=1 ;;
  *)
    echo "usage: scripts/package.sh [--windows | --deb]" >&2
    exit 2
    ;;
esac

# Builds a preset's targets: sets build to its folder and version to the project's version.
build_targets() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target "$@" >&2
  build=build/$preset
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
}

# An empty folder to lay package $1 out in, with no older package file $2 beside it.
fresh_stage() {
  stage=build/package/$1
  rm -rf "$stage" "build/package/$2"
  mkdir -p "$stage"
}

if ((deb)); then
  build_targets linux-x86_64 vorlane_frei0r
  name="vorlane-frei0r_${version}_amd64"
  fresh_stage "$name" "$name.deb"
  mkdir "$stage/DEBIAN"
  # cmake --install lays out the plugin and the Kdenlive effect description under /usr.
  cmake --install "$build" --strip --prefix "$stage/usr" >&2
  find "$stage" -type d -exec chmod 755 {} +
  sed -e "s/@VERSION@/$version/g" \
    -e "s/@SIZE@/$(du -sk --exclude=DEBIAN "$stage" | cut -f1)/" \
    docs/package/control.in >"$stage/DEBIAN/control"
  dpkg-deb --root-owner-group --build "$stage" "build/package/$name.deb" >&2
  rm -rf "$stage"
  echo "$PWD/build/package/$name.deb"
fi
((windows)) || exit 0

build_targets windows-i686 vorlane vorlane-render
name="vorlane-$version-win32"
fresh_stage "$name" "$name.zip"
cp "$build/bin/vorlane.dll" "$build/bin/vorlane-render.exe" "$stage/"
# Windows line ends, for Notepad.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' docs/package/README.txt.in >"$stage/README.txt"
(cd "$stage" && cmake -E tar cf "../$name.zip" --format=zip vorlane.dll vorlane-render.exe \
  README.txt)
rm -rf "$stage"
echo "$PWD/build/package/$name.zip"
