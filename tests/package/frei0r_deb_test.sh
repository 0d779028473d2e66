#!/usr/bin/env bash
# The Debian package as a user gets it: scripts/package.sh builds the .deb, dpkg-deb unpacks it
# into an empty folder, and ffmpeg loads the plugin from there and draws the frame that the
# 32-bit vorlane-render draws. Its Kdenlive effect description is well-formed XML, laid out as
# kdenlive-data's frei0r descriptions are, and names the plugin's parameters in order.
# Usage: frei0r_deb_test.sh REFERENCE_RENDER
set -euo pipefail
reference=$(realpath "$1")
cd "$(dirname "$0")/../.."
fail() { echo "deb test: $*" >&2; exit 1; }

deb=$(bash scripts/package.sh --deb 2>/dev/null | tail -n 1)
version=$(sed -n 's/^project(Vorlane VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ "$(basename "$deb")" = "vorlane-frei0r_${version}_amd64.deb" ] || fail "the package is $deb"
[ "$(dpkg-deb -f "$deb" Package Version Architecture | tr '\n' ' ')" = \
  "Package: vorlane-frei0r Version: $version Architecture: amd64 " ] || fail "its control fields"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
dpkg-deb -x "$deb" "$folder/root"
listed=$(cd "$folder/root" && find . -type f | sort | tr '\n' ' ')
[ "$listed" = "./usr/lib/frei0r-1/vorlane.so ./usr/share/kdenlive/effects/frei0r_vorlane.xml " ] ||
  fail "the package holds: $listed"

cd "$folder"
FREI0R_PATH=$folder/root/usr/lib/frei0r-1 ffmpeg -nostdin -v error \
  -f lavfi -i "color=c=0x00000000:s=128x96,format=rgba" -frames:v 1 \
  -vf "frei0r=filter_name=vorlane:filter_params=0.5|0.5|0.5|0.25|0.125|0.5|#befab9|#191996|n" \
  plugin.png
"$reference" --size=128x96 --width=64 --height=24 --thickness=12 -o reference.png
for f in plugin reference; do
  ffmpeg -nostdin -v error -i "$f.png" -f rawvideo -pix_fmt rgba "$f.rgba"
done
cmp -s plugin.rgba reference.rgba || fail "the unpacked plugin's frame differs from vorlane-render's"

effect=$folder/root/usr/share/kdenlive/effects/frei0r_vorlane.xml
model=/usr/share/kdenlive/effects/frei0r_alphaspot.xml
xmllint --noout "$effect" || fail "the Kdenlive description is not well-formed"
xpath() { xmllint --xpath "$1" "$2" 2>/dev/null; }
# The same root and attributes as kdenlive-data's, and the tag naming the plugin.
[ "$(xpath 'name(/*)' "$effect")" = "$(xpath 'name(/*)' "$model")" ] || fail "root element"
for attribute in LC_NUMERIC tag id; do
  [ -n "$(xpath "string(/effect/@$attribute)" "$model")" ] || fail "$model has no $attribute"
done
[ "$(xpath 'string(/effect/@tag)' "$effect")" = frei0r.vorlane ] || fail "tag"
[ "$(xpath 'string(/effect/@id)' "$effect")" = frei0r.vorlane ] || fail "id"
[ "$(xpath 'string(/effect/@LC_NUMERIC)' "$effect")" = C ] || fail "LC_NUMERIC"
for child in name description author; do
  [ "$(xpath "count(/effect/$child)" "$effect")" = 1 ] || fail "no $child"
done
# Every parameter: type, name and default, and a name to show, as the model's have.
[ "$(xpath 'count(/effect/parameter[@type and @name and @default and name])' "$model")" = \
  "$(xpath 'count(/effect/parameter)' "$model")" ] || fail "the model's parameters differ"
[ "$(xpath 'count(/effect/parameter[@type and @name and @default and name])' "$effect")" = 9 ] ||
  fail "not nine complete parameters"
names=$(for i in $(seq 1 9); do echo "$(xpath "string(/effect/parameter[$i]/@name)" "$effect")"; done)
expected="Center X
Center Y
Width
Height
Thickness
Softness
Inside Color
Outside Color
Composite On Original"
[ "$names" = "$expected" ] || fail "the parameters are, in order: $names"
# Animated values scale by a factor with a range, as the model's do; colours and bools are
# types kdenlive-data's frei0r descriptions use.
[ "$(xpath 'count(/effect/parameter[@type="animated" and not(@factor and @min and @max)])' \
  "$effect")" = 0 ] || fail "an animated parameter lacks factor, min or max"
for type in animated color bool; do
  grep -lq "type=\"$type\"" /usr/share/kdenlive/effects/frei0r_*.xml || fail "no $type in kdenlive-data"
done
echo "deb test: $(basename "$deb") unpacked, rendered and described as expected"
