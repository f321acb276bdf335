#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for the given number of seconds, starting from its seed corpus in
# fuzz/corpus/<target>/ (which also holds every input that once broke it).
#
#   bash tools/fuzz.sh [seconds-each] [target...]
#
# Environment: FUZZ_BUILD (build directory, default build-fuzz), JOBS (build jobs, and the
# targets run at once, at most four: each may hold up to 2 GiB).
# Inputs found along the way go to $FUZZ_BUILD/fuzz-corpus/<target>/; an input that
# breaks a target is kept as $FUZZ_BUILD/fuzz-findings/<target>-crash-<hash> (or -leak-,
# -timeout-, -oom-). The run fails when any target breaks.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-$(nproc)}
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [[ $# -gt 0 ]]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

# The build's output is kept in a log and shown only when the build fails.
mkdir -p "$build"
if ! { CC=clang CXX=clang++ cmake -S . -B "$build" -DQUENLOR_FUZZ=ON -DQUENLOR_BENCH=OFF &&
       cmake --build "$build" -j "$jobs" --target "${targets[@]}"; } >"$build/fuzz-build.log" 2>&1; then
  tail -n 60 "$build/fuzz-build.log"
  echo "fuzz.sh: the fuzz build failed (log: $build/fuzz-build.log)" >&2
  exit 1
fi

mkdir -p "$build/fuzz-findings"

# One target's run; its verdict line (and, on a finding, what the fuzzer said) goes to
# $build/fuzz-findings/<target>.verdict, read back in order once all have ended.
fuzz_one() {
  local target=$1
  local seeds=fuzz/corpus/$target
  local work=$build/fuzz-corpus/$target
  local log=$build/fuzz-findings/$target.log
  local verdict=$build/fuzz-findings/$target.verdict
  mkdir -p "$work" "$seeds"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$build/fuzz-findings/$target-")
  [[ -f fuzz/$target.dict ]] && options+=(-dict="fuzz/$target.dict")
  # New inputs go to the work folder; the seeds (and kept regression inputs) are read
  # first, so a fault that came back shows at once.
  if "$build/fuzz/$target" "${options[@]}" "$work" "$seeds" >"$log" 2>&1; then
    local stats
    stats=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
    printf '%-20s %4ss ... ok (%s inputs)\n' "$target" "$seconds" "${stats:-?}" >"$verdict"
  else
    { printf '%-20s %4ss ... FAILED\n' "$target" "$seconds"
      grep -E 'check failed|ERROR: |SUMMARY: |Test unit written' "$log" | head -n 8 | sed 's/^/    /'
    } >"$verdict"
  fi
}

# The targets run side by side, each for its full time: the stage takes the time of its
# targets divided among the cores instead of their sum.
parallel=$(( jobs < 4 ? jobs : 4 ))
(( parallel >= 1 )) || parallel=1
running=0
for target in "${targets[@]}"; do
  rm -f "$build/fuzz-findings/$target.verdict"
  fuzz_one "$target" &
  if (( ++running >= parallel )); then
    wait -n || true
    ((running--))
  fi
done
wait || true

failed=()
for target in "${targets[@]}"; do
  verdict=$build/fuzz-findings/$target.verdict
  if [[ -f "$verdict" ]]; then cat "$verdict"; else echo "$target: no verdict"; fi
  [[ -f "$verdict" ]] && grep -q ' ok (' "$verdict" || failed+=("$target")
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "Fuzzing found faults in: ${failed[*]} (logs and inputs in $build/fuzz-findings/)."
  echo "Reproduce with: $build/fuzz/<target> <input>; keep the input in fuzz/corpus/<target>/."
  exit 1
fi
echo "Fuzzing: ${#targets[@]} targets, ${seconds}s each, no finding."
