#!/usr/bin/env bash
# Runs every benchmark binary of a build, then prints one table of all their figures.
#
#   bash tools/bench.sh [build-dir] [benchmark-name...]
#
# With names, only those benchmarks run (e.g. windows_bench, the Windows build under Wine,
# which finds that build through QUENLOR_WINDOWS_BUILD).
#
# Each benchmark measures its figure and the baseline it is compared with in the same
# run, on the same machine, and reports both with the ratio figure / baseline and the goal
# its issue set. A goal such as "<= 1.5x" is a bound on the ratio; a goal such as
# "<= 250 ms" is a bound on the figure itself (in the row's unit). Each row says whether
# its goal is met (pass), missed (FAIL) or whether the row has no goal to check (-).
# The run fails when a benchmark binary fails, or (with BENCH_STRICT=1) a goal is missed.
set -uo pipefail
build=${1:-build}
shift || true
only=("$@")
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
found=0
for bench in "$build"/bench/*_bench; do
  [[ -x "$bench" ]] || continue
  if [[ ${#only[@]} -gt 0 && ! " ${only[*]} " == *" $(basename "$bench") "* ]]; then continue; fi
  found=1
  echo "== $(basename "$bench")"
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bench" | tee -a "$log" | grep -v '^BENCH|'
  code=${PIPESTATUS[0]}
  if [[ $code -ne 0 ]]; then
    echo "!! $(basename "$bench") failed (exit $code)"
    status=1
  fi
done
if [[ $found -eq 0 ]]; then
  echo "No benchmark binaries in $build/bench (configure with -DQUENLOR_BENCH=ON)." >&2
  exit 1
fi

echo
echo "Benchmarks (figure and baseline from the same run; ratio = figure / baseline)"
grep '^BENCH|' "$log" | awk -F'|' -v strict="${BENCH_STRICT:-0}" '
  # The verdict of one row: pass, FAIL, or "-" when the goal is not a bound to check.
  function verdict(figure, ratio, goal, unit,    g, op, bound, value, what) {
    g = goal
    gsub(/^[ \t]+|[ \t]+$/, "", g)
    if (!match(g, /^(<=|>=|<|>)[ ]*[0-9.]+/)) return "-"
    op = substr(g, 1, (substr(g, 2, 1) == "=") ? 2 : 1)
    what = substr(g, length(op) + 1)
    gsub(/^[ ]+/, "", what)
    bound = what + 0
    sub(/^[0-9.]+[ ]*/, "", what)
    if (what == "x") value = ratio
    else if (what == unit) value = figure
    else return "-"
    if (op == "<=") return (value <= bound) ? "pass" : "FAIL"
    if (op == "<")  return (value <  bound) ? "pass" : "FAIL"
    if (op == ">=") return (value >= bound) ? "pass" : "FAIL"
    return (value > bound) ? "pass" : "FAIL"
  }
  BEGIN {
    printf "%-52s %12s %12s %8s  %-10s %s\n", "benchmark", "figure", "baseline", "ratio", "goal", "verdict"
  }
  {
    name = $2; figure = $3; baseline = $4; ratio = $5; goal = $6; unit = $7
    v = verdict(figure + 0, ratio + 0, goal, unit)
    if (v == "pass") passed++
    if (v == "FAIL") missed++
    printf "%-52s %9.3f %-2s %9.3f %-2s %8.2f  %-10s %s\n", name, figure, unit, baseline, unit, ratio, goal, v
  }
  END {
    printf "Goals: %d met, %d missed, %d rows without a checked goal.\n", passed, missed, NR - passed - missed
    if (strict == 1 && missed > 0) exit 1
  }' || status=1
exit $status
