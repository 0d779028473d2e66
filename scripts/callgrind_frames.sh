# Sourced by the scripts that count the module's instructions under callgrind
# (scripts/instructions.sh, scripts/scale_law.sh); run from the repository's root.
#
#   build_ring_bench BUILD_DIR   configures the linux-i686 preset there, builds ring_bench and
#                                the module, and sets $bench to ring_bench's path.
#   count_frames OUT_DIR CASE... renders one direct frame of each case under callgrind, one
#                                valgrind process per case, all at once (the largest case takes
#                                the longest alone); leaves OUT_DIR/CASE.count, the instructions
#                                of vorlane.so alone (not the stand-in host's services), and
#                                OUT_DIR/CASE.stdout, what ring_bench printed. When a frame fails
#                                it prints the frame's log, stops the others and exits 2; when
#                                a count fails, it exits 2.
#   millions N, grouped N        N as "12.03 M" and as "12,026,547".

build_ring_bench() {
  cmake --preset linux-i686 -B "$1" >/dev/null
  cmake --build "$1" -j 6 --target ring_bench vorlane >/dev/null
  bench="$1/bin/ring_bench"
}

count_frames() {
  local out="$1" name
  shift
  local -A pid
  for name in "$@"; do
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$name.out" \
      "$bench" --callgrind direct "$name" >"$out/$name.stdout" 2>"$out/$name.log" &
    pid[$name]=$!
  done
  for name in "$@"; do
    if ! wait "${pid[$name]}"; then
      echo "${0##*/}: the $name frame failed under callgrind:" >&2
      cat "$out/$name.stdout" "$out/$name.log" >&2
      kill "${pid[@]}" 2>/dev/null || true
      exit 2
    fi
  done
  for name in "$@"; do
    python3 scripts/callgrind_by_object.py --object vorlane.so "$out/$name.out" >"$out/$name.count" ||
      exit 2
  done
}

millions() { awk -v n="$1" 'BEGIN { printf "%.2f M", n / 1e6 }'; }
grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
