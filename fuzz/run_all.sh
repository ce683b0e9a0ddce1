#!/usr/bin/env bash
# Runs every fuzzer of a build for a bounded time.
#   fuzz/run_all.sh DIR [TOTAL_SECONDS]
# DIR holds the fuzz_* executables. The total time (60 s unless given) is
# shared evenly, at least 5 s each. A fuzzer starts from a copy of its seed
# corpus, fuzz/**/corpus/<fuzzer name>/, so the repository is never changed.
# The fuzzers run side by side, one a core. Exits non-zero when any of them
# finds something, after all have run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin_dir=${1:?usage: fuzz/run_all.sh DIR [TOTAL_SECONDS]}
total=${2:-60}

mapfile -t fuzzers < <(find "$bin_dir" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "no fuzzers in $bin_dir"
  exit 0
fi
each=$(( total / ${#fuzzers[@]} ))
if [ "$each" -lt 5 ]; then each=5; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc 2>/dev/null || echo 4)

# One fuzzer: its seeds copied, its log and status in $work.
run_one() {
  local fuzzer=$1 name corpus seeds
  name=$(basename "$fuzzer")
  corpus="$work/$name"
  mkdir -p "$corpus"
  seeds=$(find "$here" -type d -path "*/corpus/$name" | head -n 1)
  if [ -n "$seeds" ]; then cp -r "$seeds/." "$corpus/"; fi
  if ASAN_OPTIONS=detect_leaks=1 "$fuzzer" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/$name-" "$corpus" >"$work/$name.log" 2>&1; then
    echo 0 >"$work/$name.status"
  else
    echo 1 >"$work/$name.status"
  fi
}

# The fuzzers run side by side, as many at once as there are cores.
running=0
for fuzzer in "${fuzzers[@]}"; do
  run_one "$fuzzer" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  log="$work/$name.log"
  if [ "$(cat "$work/$name.status" 2>/dev/null || echo 1)" != 0 ]; then
    tail -n 60 "$log" || true
    echo "FINDING: $name (artifacts were in $work)"
    failed=1
    continue
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  echo "$name: $runs executions in ${each}s, no finding"
done
if [ "$failed" -ne 0 ]; then
  trap - EXIT
  exit 1
fi
