#!/usr/bin/env bash
# Counts the module's instructions in one direct-mode frame of every ring_bench case under
# callgrind (vorlane.so alone, not the stand-in host's services) and prints them beside each
# case's target as a Markdown table. A count does not move with the machine's load, so it can
# gate a change where a time cannot.
# Usage: scripts/instructions.sh [build dir]   (build dir: build/linux-i686)
# Exit status: 0 when every case is within its target, 1 when one is over, 2 when a count failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/callgrind_frames.sh

build_ring_bench "${1:-build/linux-i686}"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

declare -A target
names=()
while read -r name instructions; do
  names+=("$name")
  target[$name]=$instructions
done < <("$bench" --cases)
if ((${#names[@]} == 0)); then
  echo "instructions.sh: $bench --cases listed no case" >&2
  exit 2
fi
count_frames "$out" "${names[@]}"

status=0
echo "| case | module instructions | target | within target |"
echo "|---|---|---|---|"
for name in "${names[@]}"; do
  count="$(<"$out/$name.count")"
  within=yes
  if ((count > target[$name])); then
    within=no
    status=1
  fi
  echo "| $name | $(millions "$count") ($(grouped "$count")) | $(millions "${target[$name]}") |" \
    "$within |"
done
exit "$status"
