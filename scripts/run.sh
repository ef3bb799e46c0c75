#!/usr/bin/env bash
# Installs what quorvex needs, builds it and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
./build/quorvex -h

# --- No NVMe drive on this machine: run quorvex in a virtual machine with an
# emulated NVMe controller (tests/e2e/run-e2e.sh) and keep what it wrote.
if ! compgen -G "/sys/block/nvme*" >/dev/null; then
    echo "No NVMe drive here: running quorvex in a virtual machine with an emulated NVMe controller"
    status=0
    bash tests/e2e/run-e2e.sh build out/vm || status=$?
    if [[ $status -eq 77 ]]; then
        echo "This machine cannot run the virtual machine (see the message above)."
        exit 0
    fi
    echo "The documents it wrote are in $(pwd)/out/vm"
    exit "$status"
fi
