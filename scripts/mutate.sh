#!/usr/bin/env bash
# Mutation run: plants the faults of a table in the effect's code (host/, render/, mathutil/) one
# at a time and runs the Linux suite against each, to find faults that no test notices. A tool to
# run by hand, not a CI step; it counts faults, never tests.
#
#   scripts/mutate.sh [options]
#     -t, --table FILE   the faults (default scripts/mutants.tsv, read from this checkout, so an
#                        edited table runs without a commit)
#     -s, --source DIR   the repository to clone (default this checkout's)
#     -r, --rev REV      the commit to clone from it (default HEAD)
#     -w, --work DIR     scratch folder for the clones and logs (default /tmp/vorlane-mutate);
#                        wiped at the start of every run
#     -o, --only LIST    run only the rows whose id or file matches one of the comma-separated
#                        glob patterns, e.g. -o 'S*' or -o 'render/walk_engine.h,M03'
#     -j, --jobs N       N scratch clones working in parallel, each its own build (default 1)
#     --timeout SECONDS  limit of one mutant's test run, and of each test in it (default 300);
#                        a run that reaches it counts as killed
#     --check            only check that every selected row's original text occurs exactly once
#                        in its file at REV; builds nothing
#
# The table: tab-separated, one fault a row, '#' lines and blank lines ignored:
#   id  file  original  replacement  description  [equivalent: reason]
# original is text that must occur exactly once in file, replacement what takes its place; in
# both, \n stands for a line break and \\ for one backslash. A row whose original is not found
# exactly once stops the run before anything is built. The last column marks a fault that cannot
# change anything a host sees, with the argument why.
#
# For each clone the script configures and builds linux-i686 once and checks that the untouched
# suite passes; then for each of its rows it writes the fault into the file, rebuilds
# incrementally, runs `ctest --preset linux-i686` (less the tests labelled windows-build, which
# test the other preset's build that the clone does not rebuild), and writes the file back. Each result is one
# line as it comes: killed (the suite failed or timed out; the first failing test is named),
# survived (the suite passed), equivalent (passed, and marked so), did-not-build (the fault does
# not compile: fix the row). The logs of every build and test run are in WORK/logs. At the end it
# lists the survivors (id, file, description), the rows that did not build and the rows marked
# equivalent that were killed all the same (a test reaches them: the mark wants another look),
# then the counts.
set -euo pipefail
shopt -u patsub_replacement 2>/dev/null || true  # '&' in a replacement is plain text

repo_root=$(cd "$(dirname "$0")/.." && pwd)
table="$repo_root/scripts/mutants.tsv"
source_dir="$repo_root"
rev=HEAD
work=/tmp/vorlane-mutate
only=""
jobs=1
timeout_s=300
check_only=false

usage() {
  # The options part of the header above.
  sed -n '/^#   scripts\/mutate.sh/,/^#$/p' "$0" | sed 's/^# \{0,1\}//'
}

while [ $# -gt 0 ]; do
  case "$1" in
    -t | --table) table=$2; shift 2 ;;
    -s | --source) source_dir=$2; shift 2 ;;
    -r | --rev) rev=$2; shift 2 ;;
    -w | --work) work=$2; shift 2 ;;
    -o | --only) only=$2; shift 2 ;;
    -j | --jobs) jobs=$2; shift 2 ;;
    --timeout) timeout_s=$2; shift 2 ;;
    --check) check_only=true; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "mutate.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

die() {
  echo "mutate.sh: $*" >&2
  exit 1
}

[[ $jobs =~ ^[1-9][0-9]*$ ]] || die "--jobs wants a positive number, not '$jobs'"
[[ $timeout_s =~ ^[1-9][0-9]*$ ]] || die "--timeout wants a positive number, not '$timeout_s'"
[ -f "$table" ] || die "no table at $table"
commit=$(git -C "$source_dir" rev-parse --verify --quiet "$rev^{commit}") ||
  die "$source_dir has no commit '$rev'"

# \n is a line break and \\ a backslash; nothing else is special.
unescape() {
  local s=${1//\\\\/$'\x01'}
  s=${s//\\n/$'\n'}
  printf '%s' "${s//$'\x01'/\\}"
}

selected() {
  local id=$1 file=$2 pattern
  [ -z "$only" ] && return 0
  IFS=, read -r -a patterns <<<"$only"
  for pattern in "${patterns[@]}"; do
    # shellcheck disable=SC2053  # the pattern is a glob on purpose
    if [[ $id == $pattern || $file == $pattern ]]; then
      return 0
    fi
  done
  return 1
}

# How often $2 occurs in $1.
occurrences() {
  local text=$1 needle=$2
  local rest=${text//"$needle"/}
  echo $(((${#text} - ${#rest}) / ${#needle}))
}

# The selected rows, in table order.
ids=() files=() originals=() replacements=() descriptions=() equivalents=()
declare -A seen=()
line_no=0
while IFS= read -r line || [ -n "$line" ]; do
  line_no=$((line_no + 1))
  [[ -z $line || $line == \#* ]] && continue
  IFS=$'\t' read -r id file original replacement description note <<<"$line"
  [ -n "${description:-}" ] || die "$table:$line_no: want id, file, original, replacement, description"
  [ -z "${seen[$id]:-}" ] || die "$table:$line_no: id $id is used twice"
  seen[$id]=1
  if [ -n "${note:-}" ] && [[ $note != equivalent:* ]]; then
    die "$table:$line_no: the sixth column is 'equivalent: <reason>' or nothing"
  fi
  selected "$id" "$file" || continue
  ids+=("$id")
  files+=("$file")
  originals+=("$(unescape "$original")")
  replacements+=("$(unescape "$replacement")")
  descriptions+=("$description")
  equivalents+=("${note:-}")
done <"$table"
count=${#ids[@]}
[ "$count" -gt 0 ] || die "no row of $table matches '${only}'"

# Every original must occur exactly once at the commit, or the row plants nothing or the wrong
# thing: checked for all rows before anything is built.
bad=0
for ((i = 0; i < count; i++)); do
  if ! text=$(git -C "$source_dir" show "$commit:${files[i]}" 2>/dev/null); then
    echo "mutate.sh: ${ids[i]}: no file ${files[i]} at $commit" >&2
    bad=1
    continue
  fi
  n=$(occurrences "$text" "${originals[i]}")
  if [ "$n" -ne 1 ]; then
    echo "mutate.sh: ${ids[i]}: the original text occurs $n times in ${files[i]}, not once" >&2
    bad=1
  fi
done
[ "$bad" -eq 0 ] || die "fix the table first"
if $check_only; then
  echo "$count rows checked: every original occurs exactly once at $commit"
  exit 0
fi

case "$work" in
  "$repo_root" | "$repo_root"/* | / | "") die "the scratch folder must lie outside the repository" ;;
esac
rm -rf "$work"
mkdir -p "$work/logs"
echo "mutate.sh: $count faults against $commit, $jobs clone(s) in $work"

# One clone: configure, build, check the untouched suite, then its share of the rows (every
# jobs-th from its index). Each result is appended to WORK/results-K as "id<TAB>status<TAB>note".
run_clone() {
  local k=$1
  local clone="$work/clone-$k" results="$work/results-$k"
  : >"$results"
  git clone -q "$source_dir" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
  if ! (cd "$clone" && cmake --preset linux-i686 && cmake --build --preset linux-i686) \
    >"$work/logs/clone-$k.build.log" 2>&1; then
    echo "mutate.sh: clone $k: the untouched tree does not build; see $work/logs/clone-$k.build.log" >&2
    return 1
  fi
  if ! (cd "$clone" && ctest --preset linux-i686 -LE windows-build) >"$work/logs/clone-$k.test.log" 2>&1; then
    echo "mutate.sh: clone $k: the untouched suite fails; see $work/logs/clone-$k.test.log" >&2
    return 1
  fi

  local i path pristine status note rc
  for ((i = k; i < count; i += jobs)); do
    path="$clone/${files[i]}"
    pristine=$(cat "$path"; printf x)
    pristine=${pristine%x}
    printf '%s' "${pristine/"${originals[i]}"/"${replacements[i]}"}" >"$path"

    local log="$work/logs/${ids[i]}"
    note=""
    if ! (cd "$clone" && cmake --build --preset linux-i686) >"$log.build.log" 2>&1; then
      status=did-not-build
    else
      rc=0
      (cd "$clone" && timeout -k 10 "$timeout_s" ctest --preset linux-i686 -LE windows-build --timeout "$timeout_s") \
        >"$log.test.log" 2>&1 || rc=$?
      if [ "$rc" -eq 0 ]; then
        status=survived
        [ -n "${equivalents[i]}" ] && status=equivalent
      else
        status=killed
        if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
          note="timed out"
        else
          # The first test that ctest lists as failed.
          note=$(sed -n '/The following tests FAILED/{n;p;q}' "$log.test.log" |
            sed 's/^[[:space:]]*[0-9]* - //; s/[[:space:]]*([^)]*)[[:space:]]*$//')
        fi
      fi
    fi
    printf '%s' "$pristine" >"$path"
    printf '%s\t%s\t%s\n' "${ids[i]}" "$status" "$note" >>"$results"
    printf '%-6s %-14s %-28s %s\n' "${ids[i]}" "$status" "${files[i]}" "$note"
  done
}

pids=()
for ((k = 0; k < jobs && k < count; k++)); do
  run_clone "$k" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
[ "$failed" -eq 0 ] || die "a clone could not run its share; nothing is counted"

declare -A result=() detail=()
while IFS=$'\t' read -r id status note; do
  result[$id]=$status
  detail[$id]=$note
done < <(cat "$work"/results-*)

killed=0 survived=0 equivalent=0 unbuilt=0 timed_out=0
survivors="" unbuilt_rows="" wrong_marks=""
for ((i = 0; i < count; i++)); do
  id=${ids[i]}
  row=$(printf '  %-6s %-28s %s' "$id" "${files[i]}" "${descriptions[i]}")
  case "${result[$id]:-}" in
    killed)
      killed=$((killed + 1))
      [ "${detail[$id]}" = "timed out" ] && timed_out=$((timed_out + 1))
      [ -n "${equivalents[i]}" ] && wrong_marks+="$row"$'\n'
      ;;
    survived) survived=$((survived + 1)); survivors+="$row"$'\n' ;;
    equivalent) equivalent=$((equivalent + 1)) ;;
    did-not-build) unbuilt=$((unbuilt + 1)); unbuilt_rows+="$row"$'\n' ;;
    *) die "no result for $id" ;;
  esac
done

echo
echo "Survivors (id, file, description):"
printf '%s' "${survivors:-  none
}"
if [ -n "$unbuilt_rows" ]; then
  echo "Did not build (fix these rows):"
  printf '%s' "$unbuilt_rows"
fi
if [ -n "$wrong_marks" ]; then
  echo "Marked equivalent, yet killed (a test reaches it: drop the mark or mend its reason):"
  printf '%s' "$wrong_marks"
fi
echo
echo "Faults planted:    $count (at $commit)"
echo "Killed:            $killed ($timed_out by the time limit)"
echo "Survived:          $survived"
echo "Did not build:     $unbuilt"
echo "Marked equivalent: $equivalent (survived, as marked)"
scored=$((count - equivalent - unbuilt))
if [ "$scored" -gt 0 ]; then
  echo "Killed of the faults that build and are not equivalent: $killed of $scored"
fi
