#!/usr/bin/env bash
# Installs the Debian packages that building and testing quorvex needs.
# Usage: scripts/install-deps.sh [--update]   (--update: always run apt-get update)
set -euo pipefail

# clang-14, libclang-rt-14-dev and libfuzzer-14-dev build the fuzz targets (tests/fuzz);
# libbenchmark-dev the benchmarks (bench/).
PACKAGES=(g++ cmake make libjsoncpp-dev libboost-dev libspdlog-dev googletest libgtest-dev libgmock-dev
          clang-14 libclang-rt-14-dev libfuzzer-14-dev libbenchmark-dev)

missing=()
for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [[ "${1:-}" == "--update" || ${#missing[@]} -gt 0 ]]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
fi
if [[ ${#missing[@]} -gt 0 ]]; then
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
