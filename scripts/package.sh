#!/usr/bin/env bash
# Builds the package for Windows users: vorlane-<version>-win32.zip with vorlane.dll,
# vorlane-render.exe and README.txt, from the windows-i686 preset, in build/package/. The
# version is the project's (CMakeLists.txt). Prints the zip's path as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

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
