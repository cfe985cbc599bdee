#!/usr/bin/env bash
# Checks the engine's names (src/platform/.clang-tidy) in every source of
# src/platform and the engine headers they include. Takes the build folder
# whose compile_commands.json to use; a Clang build's flags suit clang-tidy.
# Prints the findings and exits non-zero if there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:?usage: check-names.sh BUILD_DIR [JOBS]}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
find src/platform -name '*.cpp' -print0 | sort -z |
  xargs -0 -P "$jobs" -n 4 clang-tidy -p "$build_dir" --quiet >"$log" 2>&1 || status=$?

# A header's finding is reported once per source that includes it.
findings=$(grep -E '(error|warning): .*\[' "$log" | sort -u || true)
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
  if [ -n "$findings" ]; then echo "$findings"; else cat "$log"; fi
  echo "check-names: $(printf '%s\n' "$findings" | grep -c . || true) finding(s) in src/platform" >&2
  exit 1
fi
echo "check-names: src/platform names follow the engine's style"
