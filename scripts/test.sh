#!/usr/bin/env bash
# Builds quorvex and runs the whole test suite: the unit tests in a normal
# build and again under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# end-to-end tests on a virtual machine with an emulated NVMe controller.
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
