#!/usr/bin/env bash
# The scale law: the module's instructions per visible pixel (a pixel with non-zero alpha in the
# direct frame) as the ring thickens, on the HD frame (1920 × 1080, a 1000 × 600 ring centred),
# at softness 0.5 and 1. Each frame is counted under callgrind (vorlane.so alone) and its
# visible pixels by ring_bench from the frame it rendered; prints a Markdown table.
# Usage: scripts/scale_law.sh [build dir]   (build dir: build/linux-i686)
# Exit status: 0, or 2 when a count failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/callgrind_frames.sh

build_ring_bench "${1:-build/linux-i686}"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

names=()
for thickness in 1 4 20 60 120 300 1000; do
  for softness in 0.5 1; do
    names+=("scale:$thickness:$softness")
  done
done
count_frames "$out" "${names[@]}"

echo "| thickness | softness | module instructions | visible pixels | instructions per visible pixel |"
echo "|---|---|---|---|---|"
for name in "${names[@]}"; do
  IFS=: read -r _ thickness softness <<<"$name"
  count="$(<"$out/$name.count")"
  visible="$(sed -n 's/^visible pixels: //p' "$out/$name.stdout")"
  if [[ -z "$visible" ]]; then
    echo "scale_law.sh: ring_bench printed no visible pixels for $name" >&2
    exit 2
  fi
  per_pixel="$(awk -v n="$count" -v v="$visible" 'BEGIN { if (v > 0) printf "%.0f", n / v; else printf "-" }')"
  echo "| $thickness | $softness | $(millions "$count") ($(grouped "$count")) |" \
    "$(grouped "$visible") | $per_pixel |"
done
