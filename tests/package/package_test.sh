#!/usr/bin/env bash
# The Windows package as a user gets it: scripts/package.sh builds the zip, which is unpacked
# into an empty folder; it holds exactly the module, the renderer and README.txt, and the
# renderer run from there under Wine loads the module beside it and writes a frame.
set -euo pipefail
cd "$(dirname "$0")/../.."
export WINEDEBUG=-all

zip=$(bash scripts/package.sh --windows 2>/dev/null | tail -n 1)
version=$(sed -n 's/^project(Vorlane VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
fail() { echo "package test: $*" >&2; exit 1; }
[ "$(basename "$zip")" = "vorlane-$version-win32.zip" ] || fail "the zip is named $zip"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
(cd "$folder" && cmake -E tar xf "$zip")
listed=$(cd "$folder" && ls | tr '\n' ' ')
[ "$listed" = "README.txt vorlane-render.exe vorlane.dll " ] || fail "the zip holds: $listed"
grep -q "Vorlane $version for Windows" "$folder/README.txt" || fail "README.txt names no version"
# Each of the eight parameters with its default, and the flags left to --help.
defaults=$(sed -n '/^Parameters/,/^The renderer/p' "$folder/README.txt" | grep -c "(default")
[ "$defaults" = 8 ] || fail "README.txt gives $defaults parameters' defaults, not 8"
grep -q -- "--help" "$folder/README.txt" || fail "README.txt does not point to --help"

cd "$folder"
shown=$(wine vorlane-render.exe --version | tr -d '\r')
echo "$shown"
grep -qx "vorlane-render $version" <<<"$shown" || fail "--version names another version"
grep -q "^module: .*$(basename "$folder")\\\\vorlane.dll$" <<<"$shown" ||
  fail "the renderer did not load the module beside it"
grep -qx "module file version: $version.0 (its version resource)" <<<"$shown" ||
  fail "the module's version resource is not $version.0"
wine vorlane-render.exe --thickness=12 -o ring.png
[ "$(head -c 8 ring.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
  fail "ring.png is not a PNG file"
