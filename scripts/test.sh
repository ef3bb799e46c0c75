#!/usr/bin/env bash
# Builds quorvex and runs the whole test suite: the unit tests in a normal
# build and again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# end-to-end tests on a virtual machine with an emulated NVMe controller, and a
# short run of every fuzz target. The normal build also builds the benchmarks
# (bench/), which no test runs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh "$@"
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_SANITIZE=ON
cmake --build build-san -j"$jobs"
(cd build-san && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs" -L unit)

# A few seconds of every fuzz target (clang build of its own, see tests/fuzz).
bash tests/fuzz/run-fuzz.sh --time 5 --jobs "$jobs"
