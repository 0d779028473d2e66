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

# The summary: each suite's passed, failed and skipped counts and seconds, then the totals alone
# on the last line. The EXIT trap prints it on every way out, a build step that stops the script
# (set -e) included, which counts as a failure; the exit status is 1 when anything failed.
suites=$(mktemp)
step="set-up"
# NAME PASSED FAILED SKIPPED SECONDS
record() { echo "$*" >>"$suites"; }
# Runs ctest with its arguments as suite NAME, counted from its JUnit report.
ctest_suite() {
  local name=$1 start=$SECONDS junit code=0
  shift
  junit="$PWD/build/ctest-$name.xml"
  rm -f "$junit"
  ctest "$@" --output-junit "$junit" || code=$?
  count() { grep -o -m1 "$1=\"[0-9]*\"" "$junit" 2>/dev/null | grep -o '[0-9]*' || echo 0; }
  local tests failures skipped disabled
  tests=$(count tests) failures=$(count failures) skipped=$(count skipped) disabled=$(count disabled)
  if [ "$code" -ne 0 ] && [ "$failures" -eq 0 ]; then failures=1; fi
  record "$name" $((tests - failures - skipped - disabled)) "$failures" \
    $((skipped + disabled)) $((SECONDS - start))
  return "$code"
}
# Runs a command as suite NAME of one test.
one_test() {
  local name=$1 start=$SECONDS
  shift
  if "$@"; then
    record "$name" 1 0 0 $((SECONDS - start))
  else
    record "$name" 0 1 0 $((SECONDS - start))
    return 1
  fi
}
# Runs node's test runner (its arguments) as suite NAME, counted from its closing lines, which
# read "# pass N" (TAP) or "ℹ pass N" (on a terminal).
node_suite() {
  local name=$1 start=$SECONDS log code=0
  shift
  log=$(mktemp)
  "$@" 2>&1 | tee "$log" || code=$?
  total() { sed -nE "s/^(# |ℹ )$1 ([0-9]+)\$/\\2/p" "$log" | awk '{ n += $1 } END { print n + 0 }'; }
  local failed
  failed=$(($(total fail) + $(total cancelled)))
  if [ "$code" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
  record "$name" "$(total pass)" "$failed" $(($(total skipped) + $(total todo))) \
    $((SECONDS - start))
  rm -f "$log"
  return "$code"
}
# shellcheck disable=SC2317  # run by the trap
summary() {
  local code=$? passed=0 failed=0 skipped=0 name p f s t
  trap - EXIT
  echo "== summary"
  while read -r name p f s t; do
    printf '%-28s %5d passed %5d failed %5d skipped %6d s\n' "$name" "$p" "$f" "$s" "$t"
    passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
  done <"$suites"
  rm -f "$suites"
  if [ "$code" -ne 0 ] && [ "$step" != tests ]; then
    failed=$((failed + 1))
    echo "stopped at: $step (exit status $code)"
  fi
  echo "$passed passed, $failed failed, $skipped skipped"
  [ "$failed" -eq 0 ] || exit 1
  exit "$code"
}
trap summary EXIT

bash scripts/setup.sh
export WINEDEBUG=-all

for preset in linux-i686 windows-i686 linux-i686-asan linux-x86_64 linux-x86_64-tsan; do
  step="build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

status=0
# The Linux build's tests include vorlane-render.exe and the Windows package under Wine, which is
# why every preset is built before any test runs.
# The render fuzz target, a fixed number of runs from the checked-in seeds (under a minute). A
# finding fails this script; scripts/fuzz.sh fuzzes for longer.
echo "== fuzz: render"
step="build linux-i686-fuzz"
cmake --preset linux-i686-fuzz >/dev/null
cmake --build --preset linux-i686-fuzz
step="tests"
fuzz_work=$(mktemp -d)
fuzz_findings=build/fuzz-findings
mkdir -p "$fuzz_findings"
cp fuzz/corpus/* "$fuzz_work"/
if ! one_test fuzz build/linux-i686-fuzz/bin/render_fuzzer "$fuzz_work" -runs=6000 -seed=1 \
  -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$fuzz_findings/" -print_final_stats=1; then
  status=1
  echo "== fuzz: FINDING, its input kept in $fuzz_findings/ (newest: $(ls -t "$fuzz_findings" | head -1));"
  echo "   replay it with build/linux-i686-fuzz/bin/render_fuzz_replay FILE"
fi
rm -rf "$fuzz_work"

# The seeds through main of the modules that ship: results, polls and frames must agree with
# the fuzz build's core.
echo "== fuzz: the seeds through vorlane.so and vorlane.dll"
fuzz_outcomes=build/fuzz-outcomes.txt
one_test fuzz-replay-so build/linux-i686-fuzz/bin/render_fuzz_replay \
  --module build/linux-i686/bin/vorlane.so --outcomes "$fuzz_outcomes" fuzz/corpus || status=1
one_test fuzz-replay-dll wine build/windows-i686/bin/render_fuzz_replay.exe \
  --module build/windows-i686/bin/vorlane.dll --expect "$fuzz_outcomes" fuzz/corpus || status=1

for preset in linux-i686 windows-i686 linux-i686-asan linux-x86_64 linux-x86_64-tsan; do
  echo "== tests: $preset"
  if ctest_suite "$preset" --preset "$preset"; then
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
  one_test browser-build bash scripts/preview.sh --build-only >/dev/null &&
    page_node=$(bash scripts/page_node.sh) &&
    node_suite browser bash -c 'cd web && "$1" --test test/*.test.mjs' _ "$page_node"
} || status=1
exit $status
