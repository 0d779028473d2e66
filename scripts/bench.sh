#!/usr/bin/env bash
# Builds the Linux module and ring_bench, runs the benchmark (Google Benchmark's table, then the
# summary of medians), then counts instructions under callgrind, a figure that does not move with
# the machine's load: the module's in one direct frame of each case against its target
# (scripts/instructions.sh), and every object's in one composite hd_thick frame.
# Exit status: that of scripts/instructions.sh (1 when a case is over its target).
# Usage: scripts/bench.sh [build dir] [ring_bench flags...]   (build dir: build/linux-i686)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/linux-i686}"
shift || true
cmake --preset linux-i686 -B "$build" >/dev/null
cmake --build "$build" --target ring_bench vorlane

if commit="$(git rev-parse --short HEAD 2>/dev/null)"; then
  git diff --quiet HEAD -- host render mathutil harness bench || commit+=" with uncommitted changes"
else
  commit="unknown (not a git checkout)"
fi
echo "== commit $commit"
echo "== $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) CPUs;" \
  "$(g++ --version | head -1)"

"$build/bin/ring_bench" --benchmark_color=false "$@"

echo
echo "== module instructions in one direct frame of each case (callgrind, vorlane.so)"
status=0
bash scripts/instructions.sh "$build" || status=$?

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/composite.out" \
  "$build/bin/ring_bench" --callgrind composite hd_thick >/dev/null 2>&1
echo
echo "== instructions in one hd_thick frame, composite mode (callgrind, Ir)"
python3 scripts/callgrind_by_object.py "$out/composite.out"
exit "$status"
