#!/usr/bin/env bash
# The fuzz targets of the fuzz build (build-fuzz/tests/fuzz/fuzz_NAME), each
# with its inputs under tests/fuzz/NAME/ (corpus/: seeds, regressions/:
# inputs that once found a fault; the archive target also takes the shared
# real archives).
#
#   run-fuzz.sh replay              every input of every target, once each,
#                                   in a fixed order: the deterministic gate
#                                   that `make test` runs
#   run-fuzz.sh fuzz SECONDS [N]    timed fuzzing of each target with N
#                                   independent workers sharing one corpus
#
# Every process runs in a work directory of its own (in /dev/shm when there
# is one) that is removed at the end. Any crash, sanitizer report, leak or
# time-out fails the run; the input that did it is kept in
# build-fuzz/fuzz-artifacts/ (add it to regressions/ once the fault is mended).
set -euo pipefail
mode=${1:-replay}
seconds=${2:-60}
workers=${3:-1}
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/${FUZZ_BUILD:-build-fuzz}"
fixtures=${TAVERO_FIXTURES:-$top/../shared/fixtures}
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
scratch_root=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
work=$(mktemp -d "$scratch_root/tavero-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
targets=("$build"/tests/fuzz/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/tests/fuzz (build the fuzz tree first)"; exit 1; }

common=(-timeout=20 -rss_limit_mb=4096 -max_len=16384 -artifact_prefix="$artifacts/")

inputs_of() {  # the directories of inputs of target $1
  local name=${1#fuzz_}
  local dirs=()
  for d in "$top/tests/fuzz/$name/corpus" "$top/tests/fuzz/$name/regressions"; do
    [ -d "$d" ] && dirs+=("$d")
  done
  if [ "$name" = archive ] && [ -d "$fixtures/zip" ]; then dirs+=("$fixtures/zip"); fi
  printf '%s\n' "${dirs[@]}"
}

failed=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  mapfile -t dirs < <(inputs_of "$name")
  if [ "$mode" = replay ]; then
    mapfile -t files < <(find "${dirs[@]}" -type f ! -name '*.md' ! -name '*.tsv' | LC_ALL=C sort)
    [ ${#files[@]} -gt 0 ] || { echo "$name: no inputs to replay"; failed=1; continue; }
    mkdir -p "$work/$name" && cd "$work/$name"
    if "$target" "${common[@]}" "${files[@]}" > log.txt 2>&1; then
      echo "$name: ${#files[@]} inputs replayed, all passed"
    else
      tail -n 60 log.txt; echo "$name: replay FAILED"; failed=1
    fi
  else
    # Independent workers, not libFuzzer's fork mode: that one ends the
    # whole run as soon as one job finds nothing new.
    corpus="$work/$name/corpus"
    mkdir -p "$corpus"
    echo "$name: fuzzing for ${seconds}s with $workers worker(s)"
    pids=()
    for n in $(seq 1 "$workers"); do
      mkdir -p "$work/$name/w$n"
      (cd "$work/$name/w$n" && exec "$target" "${common[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        "$corpus" "${dirs[@]}" > log.txt 2>&1) &
      pids+=($!)
    done
    for n in $(seq 1 "$workers"); do
      if ! wait "${pids[$((n - 1))]}"; then
        tail -n 60 "$work/$name/w$n/log.txt"; echo "$name: worker $n FAILED"; failed=1
      else
        grep -E '^stat::number_of_executed_units' "$work/$name/w$n/log.txt" | sed "s/^/$name w$n: /" || true
      fi
    done
  fi
done
[ "$failed" -eq 0 ] && echo "fuzz $mode passed" || { echo "fuzz $mode FAILED"; exit 1; }
