#!/usr/bin/env bash
# Runs the fuzz targets of a CRUST_FUZZ build folder.
#   scripts/fuzz.sh BUILD_DIR short SECONDS [TARGET...]   each target for SECONDS (make fuzz)
#   scripts/fuzz.sh BUILD_DIR long RUNS [TARGET...]       each target for RUNS executions (make fuzz-long)
# Every target first runs once over its regression inputs (fuzz/regressions/
# <target>/); then it fuzzes from its committed seeds (fuzz/corpus/<target>/),
# keeping what it finds in BUILD_DIR/fuzz-work/<target>/ and any crash in
# BUILD_DIR/fuzz-findings/<target>/. The committed folders are never written.
# Prints one line per target: executions, executions per second, seconds,
# findings; the table goes to BUILD_DIR/fuzz-<mode>.txt too. Exit status 1
# when any target found something or failed a regression input.
set -uo pipefail
cd "$(dirname "$0")/.."

build=$1
mode=$2
amount=$3
shift 3
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do
    targets+=("$(basename "$dir")")
  done
fi

# Leaks count as findings; the headless engine keeps no driver or bus
# library that needs suppressions.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
limits=(-rss_limit_mb=2048 -timeout=10 -max_len=65536 -print_final_stats=1)
case $mode in
  short) limits+=(-max_total_time="$amount") ;;
  long) limits+=(-runs="$amount") ;;
  *) echo "fuzz.sh: mode is short or long, not '$mode'" >&2; exit 2 ;;
esac

# FUZZ_MAX_SECONDS caps each target's run in either mode; FUZZ_LANES runs
# that many targets at a time (one core each).
[ -n "${FUZZ_MAX_SECONDS:-}" ] && [ "$mode" = long ] && limits+=(-max_total_time="$FUZZ_MAX_SECONDS")
lanes=${FUZZ_LANES:-1}

for target in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/fuzz_$target" ]; then
    echo "fuzz.sh: no $build/fuzz/fuzz_$target; build the target 'fuzzers' of a CRUST_FUZZ=ON folder first" >&2
    exit 2
  fi
done

results="$build/fuzz-results"
mkdir -p "$results"

# Runs one target; its table line goes to $results/<target>-<mode>.txt.
run_target() {
  local target=$1
  local binary="$build/fuzz/fuzz_$target"
  local work="$build/fuzz-work/$target"
  local findings="$build/fuzz-findings/$target"
  local log="$build/fuzz-logs/$target-$mode.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  local found=0
  local regressions=(fuzz/regressions/"$target"/*)
  if [ -e "${regressions[0]}" ]; then
    if ! "$binary" -rss_limit_mb=2048 -timeout=10 "${regressions[@]}" >"$log.regressions" 2>&1; then
      echo "fuzz.sh: $target fails on a regression input; see $log.regressions" >&2
      found=1
    fi
  fi
  local start
  start=$(date +%s)
  "$binary" "${limits[@]}" -artifact_prefix="$findings/" "$work" "fuzz/corpus/$target" >"$log" 2>&1
  local status=$?
  local seconds=$(($(date +%s) - start))
  [ $status -ne 0 ] && found=1
  local runs speed kept
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  kept=$(find "$findings" -type f | wc -l)
  printf '%-16s %12s %10s %9s %8s\n' "$target" "${runs:-?}" "${speed:-?}" "$seconds" "$kept" \
    | tee "$results/$target-$mode.txt"
  if [ $found -ne 0 ]; then
    echo "fuzz.sh: $target found something (exit $status); see $log and $findings" >&2
    return 1
  fi
  return 0
}

printf '%-16s %12s %10s %9s %8s\n' target executions exec/s seconds findings
failed=0
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$lanes" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done

# The table of this run, in target order.
report="$build/fuzz-$mode.txt"
printf '%-16s %12s %10s %9s %8s\n' target executions exec/s seconds findings >"$report"
for target in "${targets[@]}"; do
  cat "$results/$target-$mode.txt" >>"$report" 2>/dev/null
done
exit $failed
