#!/usr/bin/env bash
# Runs the fuzz targets of a CRUST_FUZZ build folder.
#   scripts/fuzz.sh BUILD_DIR short SECONDS [TARGET...]   each target for SECONDS (make fuzz)
#   scripts/fuzz.sh BUILD_DIR long RUNS [TARGET...]       each target for RUNS executions (make fuzz-long)
# Every target first runs once over its regression inputs (fuzz/regressions/
# <target>/); then it fuzzes from its committed seeds (fuzz/corpus/<target>/),
# keeping what it finds in BUILD_DIR/fuzz-work/<target>/ and any crash in
# BUILD_DIR/fuzz-findings/<target>/. The committed folders are never written.
# Prints one line per target: executions, executions per second, findings;
# the same table goes to BUILD_DIR/fuzz-<mode>.txt. Exit status 1 when any
# target found something.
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

report="$build/fuzz-$mode.txt"
printf '%-16s %12s %10s %9s %8s\n' target executions exec/s seconds findings | tee "$report"
failed=0
for target in "${targets[@]}"; do
  binary="$build/fuzz/fuzz_$target"
  if [ ! -x "$binary" ]; then
    echo "fuzz.sh: no $binary; build the target 'fuzzers' of a CRUST_FUZZ=ON folder first" >&2
    exit 2
  fi
  work="$build/fuzz-work/$target"
  findings="$build/fuzz-findings/$target"
  log="$build/fuzz-logs/$target-$mode.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  found=0
  regressions=(fuzz/regressions/"$target"/*)
  if [ -e "${regressions[0]}" ]; then
    if ! "$binary" -rss_limit_mb=2048 -timeout=10 "${regressions[@]}" >"$log.regressions" 2>&1; then
      echo "fuzz.sh: $target fails on a regression input; see $log.regressions" >&2
      found=1
    fi
  fi
  start=$(date +%s)
  "$binary" "${limits[@]}" -artifact_prefix="$findings/" "$work" "fuzz/corpus/$target" >"$log" 2>&1
  status=$?
  seconds=$(($(date +%s) - start))
  [ $status -ne 0 ] && found=1
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  kept=$(find "$findings" -type f | wc -l)
  printf '%-16s %12s %10s %9s %8s\n' "$target" "${runs:-?}" "${speed:-?}" "$seconds" "$kept" | tee -a "$report"
  if [ $found -ne 0 ]; then
    echo "fuzz.sh: $target found something (exit $status); see $log and $findings" >&2
    failed=1
  fi
done
exit $failed
