#!/usr/bin/env bash
# Fuzzes the effect for a while: builds the linux-i686-fuzz preset and runs the target in
# parallel jobs, growing a working corpus seeded from fuzz/corpus. Findings land in
# build/fuzz-findings/ and replay with build/linux-i686-fuzz/bin/render_fuzz_replay FILE.
#   scripts/fuzz.sh [SECONDS [JOBS]]       defaults: 600 seconds, 4 jobs
# Or measures what a corpus reaches: the lines and branches of render/, host/ and mathutil/
# that replaying it runs, in a clang build with source-based coverage (build/coverage).
#   scripts/fuzz.sh --coverage [INPUT...]  default: fuzz/corpus and build/fuzz-corpus
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --coverage ]; then
  shift
  inputs=("$@")
  if [ ${#inputs[@]} -eq 0 ]; then
    inputs=(fuzz/corpus)
    [ -d build/fuzz-corpus ] && inputs+=(build/fuzz-corpus)
  fi
  flags="-m32 -fprofile-instr-generate -fcoverage-mapping"
  cmake -S . -B build/coverage -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF \
    -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686-clang.cmake -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
  cmake --build build/coverage --target render_fuzz_replay
  rm -f build/coverage/replay-*.profraw
  LLVM_PROFILE_FILE="build/coverage/replay-%p.profraw" \
    build/coverage/bin/render_fuzz_replay "${inputs[@]}"
  llvm-profdata-14 merge -sparse build/coverage/replay-*.profraw -o build/coverage/replay.profdata
  llvm-cov-14 report build/coverage/bin/render_fuzz_replay \
    -instr-profile=build/coverage/replay.profdata "$PWD"/render "$PWD"/host "$PWD"/mathutil
  exit 0
fi

seconds=${1:-600}
jobs=${2:-4}

cmake --preset linux-i686-fuzz >/dev/null
cmake --build --preset linux-i686-fuzz

work=build/fuzz-corpus
findings=build/fuzz-findings
mkdir -p "$work" "$findings"
cp -n fuzz/corpus/* "$work"/

# -timeout: the dearest frame the target runs takes about a second; ten mean a render that
# does not end.
build/linux-i686-fuzz/bin/render_fuzzer "$work" \
  -jobs="$jobs" -workers="$jobs" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$findings/" -print_final_stats=1
