#!/usr/bin/env bash
# Sets up the machine, builds both 32-bit targets and runs every test: Linux natively, the
# Windows build under Wine, and the Linux build again under AddressSanitizer and
# UndefinedBehaviorSanitizer, after a short run of the render fuzz target; then the preview page,
# compiled to WebAssembly, in a headless browser.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
export WINEDEBUG=-all

for preset in linux-i686 windows-i686 linux-i686-asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

status=0
# The Linux build's tests include vorlane-render.exe and the Windows package under Wine, which is
# why every preset is built before any test runs.
# The render fuzz target, a fixed number of runs from the checked-in seeds (under a minute). A
# finding fails this script; scripts/fuzz.sh fuzzes for longer.
echo "== fuzz: render"
cmake --preset linux-i686-fuzz >/dev/null
cmake --build --preset linux-i686-fuzz
fuzz_work=$(mktemp -d)
cp fuzz/corpus/* "$fuzz_work"/
build/linux-i686-fuzz/bin/render_fuzzer "$fuzz_work" -runs=6000 -seed=1 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$fuzz_work/" -print_final_stats=1 || status=1
rm -rf "$fuzz_work"

for preset in linux-i686 windows-i686 linux-i686-asan; do
  echo "== tests: $preset"
  retry=()
  # Wine itself now and then crashes a process under load (seen once in some hundred runs, never
  # reproduced alone); a test that fails twice still fails the run.
  [ "$preset" = windows-i686 ] && retry=(--repeat until-pass:2)
  ctest --preset "$preset" "${retry[@]}" || status=1
done

# The preview page in headless chromium against vorlane-render of the Linux build.
echo "== tests: browser preview"
{ bash scripts/preview.sh --build-only >/dev/null && (cd web && node --test test/*.test.mjs); } ||
  status=1
exit $status
