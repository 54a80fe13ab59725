#!/usr/bin/env bash
# Builds everything in a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
# (system allocator) and runs every test, fuzz target included, through ctest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/deps.sh"
build=${GUMO_TEST_BUILD_DIR:-$here/build-test}
cc=gcc; cxx=g++
if command -v clang++ >/dev/null; then cc=clang; cxx=clang++; fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGUMO_SANITIZE=ON \
      -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx -DGUMO_BUILD_TESTS=ON
cmake --build "$build"
cd "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --output-on-failure -j"$(nproc)" --timeout 900
