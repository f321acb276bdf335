#!/usr/bin/env bash
# Builds the program and its tests with a sanitizer and runs the whole test suite under it.
#
#   bash tools/sanitize.sh address   # AddressSanitizer with UndefinedBehaviorSanitizer
#   bash tools/sanitize.sh thread    # ThreadSanitizer
#
# Environment: SANITIZE_BUILD (build directory, default build-asan or build-tsan), JOBS.
# Any sanitizer report fails the run. Leaks that Qt WebEngine, fontconfig and libudev keep
# for themselves are listed in tests/lsan.supp; ThreadSanitizer reports are sorted by
# tools/tsan-triage.pl, which tolerates only races inside the uninstrumented libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

kind=${1:?usage: sanitize.sh address|thread}
case "$kind" in
  address) build=${SANITIZE_BUILD:-build-asan} ;;
  thread) build=${SANITIZE_BUILD:-build-tsan} ;;
  *) echo "sanitize.sh: unknown sanitizer '$kind' (address or thread)" >&2; exit 2 ;;
esac
jobs=${JOBS:-$(nproc)}

symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
export QT_QPA_PLATFORM=offscreen
export ASAN_SYMBOLIZER_PATH=$symbolizer TSAN_SYMBOLIZER_PATH=$symbolizer
# The web engine's library frees some of its own objects with the size of a smaller type when a
# page that has loaded is destroyed (allocated and deleted inside libQt6WebEngineCore, never in
# our code); AddressSanitizer has no suppression for that kind of report, so its check is off.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:new_delete_type_mismatch=0
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The build's output is kept in a log and shown only when the build fails.
mkdir -p "$build"
if ! { cmake -S . -B "$build" -DQUENLOR_SANITIZE="$kind" -DQUENLOR_BENCH=OFF &&
       cmake --build "$build" -j "$jobs"; } >"$build/sanitize-build.log" 2>&1; then
  tail -n 60 "$build/sanitize-build.log"
  echo "sanitize.sh: the $kind build failed (log: $build/sanitize-build.log)" >&2
  exit 1
fi

status=0
if [[ "$kind" == thread ]]; then
  # Reports go to files, one per process, and never fail a test by themselves: the
  # triage below decides.
  reports=$build/tsan-reports
  rm -rf "$reports"
  mkdir -p "$reports"
  export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:log_path=$root/$reports/report:exitcode=0:second_deadlock_stack=1:history_size=4"
  (cd "$build" && ctest --output-on-failure -j "$jobs") || status=$?
  shopt -s nullglob
  files=("$reports"/report.*)
  if [[ ${#files[@]} -gt 0 ]]; then
    perl tools/tsan-triage.pl "$root/" "${files[@]}" >"$reports/triage.txt" || status=1
    grep -E '^(OURS|ThreadSanitizer:)' "$reports/triage.txt"
    [[ $status -eq 0 ]] || echo "Full reports: $reports/triage.txt"
  else
    echo "ThreadSanitizer: no report."
  fi
else
  (cd "$build" && ctest --output-on-failure -j "$jobs") || status=$?
  if [[ $status -ne 0 ]]; then
    # The fast unwinder stops at libraries built without frame pointers (libcurl, Qt), so
    # the failed tests run once more with the slow one, to show the whole allocation stacks.
    echo "Running the failed tests again with full stacks: $build/sanitize-full-stacks.log"
    (cd "$build" && ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0 \
       ctest --rerun-failed --output-on-failure -j "$jobs") >"$build/sanitize-full-stacks.log" 2>&1 || true
  fi
fi
exit $status
