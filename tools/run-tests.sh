#!/usr/bin/env bash
# Runs every test, fuzz target included, through ctest in two builds:
# - Debug with AddressSanitizer and UndefinedBehaviorSanitizer (clang when installed, system
#   allocator), in $GUMO_TEST_BUILD_DIR (default build-test);
# - the shipped configuration (what run-game.sh builds: release, gcc, the game's own heap), in
#   the same folder name with "-release" appended.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/deps.sh"
. "$here/tools/shipped-config.sh"
build=${GUMO_TEST_BUILD_DIR:-$here/build-test}
release=$build-release
cc=gcc; cxx=g++
if command -v clang++ >/dev/null; then cc=clang; cxx=clang++; fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGUMO_SANITIZE=ON \
      -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx -DGUMO_BUILD_TESTS=ON
cmake --build "$build"
cmake -S "$here" -B "$release" "${GUMO_SHIPPED_CMAKE_ARGS[@]}" -DGUMO_BUILD_TESTS=ON
cmake --build "$release"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
echo "== tests: sanitizer build ($build)"
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 900) || status=1
echo "== tests: shipped configuration ($release)"
(cd "$release" && ctest --output-on-failure -j"$(nproc)" --timeout 900) || status=1
exit $status
