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

if ((deb)); then
  cmake --preset linux-x86_64 >/dev/null
  cmake --build --preset linux-x86_64 --target vorlane_frei0r >&2
  build=build/linux-x86_64
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  name="vorlane-frei0r_${version}_amd64"
  stage=build/package/$name
  rm -rf "$stage" "build/package/$name.deb"
  mkdir -p "$stage/DEBIAN"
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

cmake --preset windows-i686 >/dev/null
cmake --build --preset windows-i686 --target vorlane vorlane-render >&2
build=build/windows-i686
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="vorlane-$version-win32"

stage=build/package/$name
rm -rf "$stage" "build/package/$name.zip"
mkdir -p "$stage"
cp "$build/bin/vorlane.dll" "$build/bin/vorlane-render.exe" "$stage/"
# Windows line ends, for Notepad.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' docs/package/README.txt.in >"$stage/README.txt"
(cd "$stage" && cmake -E tar cf "../$name.zip" --format=zip vorlane.dll vorlane-render.exe \
  README.txt)
rm -rf "$stage"
echo "$PWD/build/package/$name.zip"
