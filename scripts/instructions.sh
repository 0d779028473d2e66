#!/usr/bin/env bash
# Counts the module's instructions in one direct-mode frame of every ring_bench case under
# callgrind (vorlane.so alone, not the stand-in host's services) and prints them beside each
# case's target as a Markdown table. A count does not move with the machine's load, so it can
# gate a change where a time cannot.
# Usage: scripts/instructions.sh [build dir]   (build dir: build/linux-i686)
# Exit status: 0 when every case is within its target, 1 when one is over, 2 when a count failed.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/linux-i686}"
cmake --preset linux-i686 -B "$build" >/dev/null
cmake --build "$build" --target ring_bench vorlane >/dev/null
bench="$build/bin/ring_bench"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# One valgrind process per case, all at once: the largest case takes the longest alone.
declare -A target pid
names=()
while read -r name instructions; do
  names+=("$name")
  target[$name]=$instructions
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$name.out" \
    "$bench" --callgrind direct "$name" >"$out/$name.log" 2>&1 &
  pid[$name]=$!
done < <("$bench" --cases)
if ((${#names[@]} == 0)); then
  echo "instructions.sh: $bench --cases listed no case" >&2
  exit 2
fi

for name in "${names[@]}"; do
  if ! wait "${pid[$name]}"; then
    echo "instructions.sh: the $name frame failed under callgrind:" >&2
    cat "$out/$name.log" >&2
    exit 2
  fi
done

millions() { awk -v n="$1" 'BEGIN { printf "%.2f M", n / 1e6 }'; }
grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }

status=0
echo "| case | module instructions | target | within target |"
echo "|---|---|---|---|"
for name in "${names[@]}"; do
  count="$(python3 scripts/callgrind_by_object.py --object vorlane.so "$out/$name.out")"
  within=yes
  if ((count > target[$name])); then
    within=no
    status=1
  fi
  echo "| $name | $(millions "$count") ($(grouped "$count")) | $(millions "${target[$name]}") |" \
    "$within |"
done
exit "$status"
