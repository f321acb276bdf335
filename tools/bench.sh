#!/usr/bin/env bash
# Runs every benchmark binary, then prints one table of all figures.
set -uo pipefail
build=${1:-build}
log=$(mktemp)
status=0
for bench in "$build"/bench/*_bench; do
  [[ -x "$bench" ]] || continue
  echo "== $(basename "$bench")"
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bench" | tee -a "$log" | grep -v '^BENCH|' || status=1
done
echo
echo "Summary (figure and baseline from the same run; ratio = figure / baseline)"
printf '%-48s %14s %14s %8s  %s\n' benchmark figure baseline ratio goal
grep '^BENCH|' "$log" | while IFS='|' read -r _ name figure baseline ratio goal unit; do
  printf '%-48s %10s %-3s %10s %-3s %8s  %s\n' "$name" "$figure" "$unit" "$baseline" "$unit" "$ratio" "$goal"
done
rm -f "$log"
exit $status
