#!/usr/bin/env bash
# Runs the archive fuzz target for the given number of seconds (and workers)
# from the seed corpus kept in tests/fuzz/corpus plus the shared real
# archives. New inputs go to a scratch corpus, not into the repository. Any
# crash, sanitizer report, leak or time-out fails the run.
set -euo pipefail
seconds=${1:-60}
workers=${2:-1}
top=$(cd "$(dirname "$0")/.." && pwd)
target="$top/${FUZZ_BUILD:-build-fuzz}/tests/fuzz/fuzz_archive"
work=$(mktemp -d /tmp/gorax-fuzz-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
seeds=("$top/tests/fuzz/corpus")
[ -d "$top/../shared/fixtures/zip" ] && seeds+=("$top/../shared/fixtures/zip")
cd "$work"
if [ "$workers" -gt 1 ]; then fork=(-fork="$workers"); else fork=(); fi
echo "fuzzing the archive reader for ${seconds}s with ${workers} worker(s)"
"$target" "${fork[@]}" -max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=4096 \
  -print_final_stats=1 "$work/corpus" "${seeds[@]}" > "$work/log.txt" 2>&1 || {
  tail -n 60 "$work/log.txt"
  echo "fuzz run FAILED"
  exit 1
}
grep -E '^stat::number_of_executed_units|^#[0-9]+.*(DONE|cov)' "$work/log.txt" | tail -n 2
echo "fuzz run passed"
