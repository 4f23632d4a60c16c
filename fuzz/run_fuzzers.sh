#!/usr/bin/env bash
# Runs each fuzz target for SECONDS from a copy of its seed corpus, so that
# the corpus in the tree does not grow, and prints libFuzzer's final counts.
# An input that breaks a target is kept in BUILD/fuzz-findings/.
# Usage: run_fuzzers.sh BUILD SECONDS TARGET...
set -uo pipefail

build=$(cd "$1" && pwd)
seconds=$2
shift 2
corpus=$(cd "$(dirname "$0")" && pwd)/corpus
# Absolute, since the session target runs the program in folders of its own.
findings=$build/fuzz-findings
mkdir -p "$findings"

status=0
for target in "$@"; do
  work=$(mktemp -d)
  cp "$corpus/$target/"* "$work/"
  log=$findings/$target.log
  if "$build/fuzz/${target}_fuzzer" "$work" -max_total_time="$seconds" -timeout=10 \
       -print_final_stats=1 -artifact_prefix="$findings/$target-" >"$log" 2>&1; then
    echo "$target: $(grep -m1 '^Done ' "$log"), $(grep -m1 '^stat::average_exec_per_sec' "$log" | tr -s ' ')"
  else
    echo "$target: FAILED (log in $log)"
    tail -n 40 "$log"
    status=1
  fi
  rm -rf "$work"
done
exit $status
