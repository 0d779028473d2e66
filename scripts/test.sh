#!/usr/bin/env bash
# Sets up the machine, builds both 32-bit targets and runs every test: Linux natively, the
# Windows build under Wine, and the Linux build again under AddressSanitizer and
# UndefinedBehaviorSanitizer, after a short run of the render fuzz target and a replay of its
# seeds through the shipped vorlane.so and vorlane.dll; then the preview page, compiled to
# WebAssembly, in a headless browser. The 64-bit Linux build (linux-x86_64) runs its suite too,
# with the frei0r plugin in ffmpeg, melt and GStreamer, and the plugin's thread test runs under
# ThreadSanitizer (linux-x86_64-tsan).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
export WINEDEBUG=-all

for preset in linux-i686 windows-i686 linux-i686-asan linux-x86_64 linux-x86_64-tsan; do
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
fuzz_findings=build/fuzz-findings
mkdir -p "$fuzz_findings"
cp fuzz/corpus/* "$fuzz_work"/
if ! build/linux-i686-fuzz/bin/render_fuzzer "$fuzz_work" -runs=6000 -seed=1 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$fuzz_findings/" -print_final_stats=1; then
  status=1
  echo "== fuzz: FINDING, its input kept in $fuzz_findings/ (newest: $(ls -t "$fuzz_findings" | head -1));"
  echo "   replay it with build/linux-i686-fuzz/bin/render_fuzz_replay FILE"
fi
rm -rf "$fuzz_work"

# The seeds through main of the modules that ship: results, polls and frames must agree with
# the fuzz build's core.
echo "== fuzz: the seeds through vorlane.so and vorlane.dll"
fuzz_outcomes=build/fuzz-outcomes.txt
build/linux-i686-fuzz/bin/render_fuzz_replay --module build/linux-i686/bin/vorlane.so \
  --outcomes "$fuzz_outcomes" fuzz/corpus || status=1
wine build/windows-i686/bin/render_fuzz_replay.exe --module build/windows-i686/bin/vorlane.dll \
  --expect "$fuzz_outcomes" fuzz/corpus || status=1

for preset in linux-i686 windows-i686 linux-i686-asan linux-x86_64 linux-x86_64-tsan; do
  echo "== tests: $preset"
  if ctest --preset "$preset"; then
    continue
  fi
  status=1
  if [ "$preset" = windows-i686 ]; then
    # No second chance: a failure fails the run. The failed tests run once more with Wine's
    # exception trace (the preset's WINEDEBUG is left out), so that a crash can be diagnosed.
    seh_log=build/windows-i686/failed-tests-seh.log
    WINEDEBUG=+seh ctest --test-dir build/windows-i686 --rerun-failed --output-on-failure \
      --output-log "$seh_log" >/dev/null || true
    echo "== tests: $preset failed; each failed test's name, exit code and Wine's exception"
    echo "   trace (WINEDEBUG=+seh) are in $seh_log"
  fi
done

# The preview page in headless chromium against vorlane-render of the Linux build.
echo "== tests: browser preview"
# The Node.js they run on is the one scripts/page_node.sh picks, which setup.sh has checked.
{
  bash scripts/preview.sh --build-only >/dev/null && page_node=$(bash scripts/page_node.sh) &&
    (cd web && "$page_node" --test test/*.test.mjs)
} || status=1
exit $status
