#!/usr/bin/env bash
# Runs every test, fuzz target included, through ctest in a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang when installed, system allocator), the libraries optimised with
# -O1 as the sanitizers advise (at -O0 the simulated matches of the net tests took eight times the
# processor time), in $GUMO_TEST_BUILD_DIR (default build-test). This is what CI runs.
#
#   ./tools/run-tests.sh            the sanitizer build and all its tests
#   ./tools/run-tests.sh --shipped  then the same tests again in the shipped configuration (what
#                                   run-game.sh builds: release, gcc, the game's own heap), in the
#                                   same folder name with "-release" appended
#
# Prints the time of each phase as it ends and all of them at the end, with the ten slowest tests
# of each ctest run and every failed one (the full ctest output is kept in <build>/ctest.log).
set -euo pipefail
shipped=0
for arg in "$@"; do
  case $arg in
    --shipped) shipped=1 ;;
    *) echo "usage: $0 [--shipped]" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/deps.sh"
. "$here/tools/shipped-config.sh"
build=${GUMO_TEST_BUILD_DIR:-$here/build-test}
release=$build-release
cc=gcc; cxx=g++; debug_info=-g1
if command -v clang++ >/dev/null; then cc=clang; cxx=clang++; debug_info=-gline-tables-only; fi
jobs=$(nproc)

summary=()
failed=()
start_all=$SECONDS
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
# cpu_now: sets cpu to the processor time (user and system, whole seconds) of every finished child
# process so far. The builtin writes to a file: in a pipe or $(...) it would report a subshell's.
cpu_now() {
  times > "$times_file"
  cpu=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, a, /[ms]/); t += a[1] * 60 + a[2] }
                       printf "%d", t }' "$times_file")
}
# phase NAME COMMAND...: runs the command and records how long it took, in time and in processor
# time (on a machine shared with other work the processor time is the steadier figure).
phase() {
  local name=$1 s=$SECONDS c rc=0
  shift
  cpu_now; c=$cpu
  "$@" || rc=$?
  cpu_now
  local t=$((SECONDS - s)) p=$((cpu - c))
  summary+=("$(printf '%-34s %3dm%02ds  (processor %3dm%02ds)%s' "$name" $((t / 60)) $((t % 60)) \
                $((p / 60)) $((p % 60)) "$([ $rc -eq 0 ] || echo "  (failed: $rc)")")")
  echo "== phase: ${summary[-1]}"
  return $rc
}
# run_ctest DIR: every test of DIR's build; keeps the output in DIR/ctest.log and prints the ten
# slowest tests.
run_ctest() {
  local dir=$1 rc=0
  # A fresh build has no timings of its own: the long tests start first all the same.
  local costs=$dir/Testing/Temporary/CTestCostData.txt
  if [ ! -f "$costs" ]; then
    mkdir -p "$(dirname "$costs")"
    awk '!/^#/ && NF == 2 { print $1, 1, $2 }' "$here/tools/slow-tests.txt" > "$costs"
  fi
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 900) 2>&1 | tee "$dir/ctest.log" || rc=$?
  echo "ten slowest tests ($dir):"
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$dir/ctest.log" |
    sort -rn | head -10 | awk '{printf "  %8.2f s  %s\n", $1, $2}'
  # The failed tests, named again at the very end: a CI log may keep only its tail.
  local f
  while IFS= read -r f; do failed+=("$(basename "$dir"): $f"); done \
    < <(sed -n '/^The following tests FAILED:/,/^Errors while running/p' "$dir/ctest.log" | grep -E '^\s+[0-9]+ - ' | sed 's/^[[:space:]]*//' || true)
  return $rc
}

phase "configure: sanitizer build" cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      "-DCMAKE_C_FLAGS_DEBUG=$debug_info -O1" "-DCMAKE_CXX_FLAGS_DEBUG=$debug_info -O1" \
      -DGUMO_SANITIZE=ON -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx -DGUMO_BUILD_TESTS=ON
phase "build: sanitizer build" cmake --build "$build"
if [ $shipped -eq 1 ]; then
  phase "configure: shipped configuration" cmake -S "$here" -B "$release" "${GUMO_SHIPPED_CMAKE_ARGS[@]}" \
        -DGUMO_BUILD_TESTS=ON
  phase "build: shipped configuration" cmake --build "$release"
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The software rasteriser draws in the test's own thread: ctest already keeps every core busy, and
# the rasteriser's helper threads cost a quarter more processor time for the same frames.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
# ctest's slot count, read where the tests that run several game instances are set up (with fewer
# than four slots they take turns beside the other tests instead of holding two slots each).
export GUMO_CTEST_JOBS=$jobs
status=0
echo "== tests: sanitizer build ($build)"
phase "tests: sanitizer build" run_ctest "$build" || status=1
if [ $shipped -eq 1 ]; then
  echo "== tests: shipped configuration ($release)"
  phase "tests: shipped configuration" run_ctest "$release" || status=1
fi
t=$((SECONDS - start_all))
cpu_now
summary+=("$(printf '%-34s %3dm%02ds  (processor %3dm%02ds)' "all" $((t / 60)) $((t % 60)) $((cpu / 60)) $((cpu % 60)))")
echo "== phase times"
printf '  %s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "== failed tests"
  printf '  %s\n' "${failed[@]}"
fi
exit $status
