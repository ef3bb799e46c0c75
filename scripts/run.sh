#!/usr/bin/env bash
# Installs what quorvex needs, builds it and runs it: "quorvex read" with the
# command file tests/e2e/read-all.cmd.json (one reading, every read setting
# on).
#   - No NVMe drive on this machine: the reading runs in a virtual machine
#     with an emulated NVMe controller (tests/e2e/run-in-vm.sh); its files
#     land in out/vm/.
#   - An NVMe drive and root: the reading runs on the first drive the system
#     lists; its files land in out/drive/. Only reading commands are sent
#     (Identify, Get Log Page, Get Features); never a self-test or sanitize.
# Either way out/... then holds nvme.info.json (the reading), read.summary.json
# (the run's summary) and quorvex.trace.log (the run's log).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target quorvex
./build/quorvex -h

readonly COMMAND_FILE=tests/e2e/read-all.cmd.json

# fresh_output DIR: DIR made empty, but only when an earlier run made it.
fresh_output() {
    local dir=$1 marker=.quorvex-e2e-output
    if [[ -e $dir ]]; then
        if [[ ! -f $dir/$marker && -n $(ls -A "$dir" 2>/dev/null) ]]; then
            echo "$dir exists and was not made by scripts/run.sh; not touching it" >&2
            exit 1
        fi
        rm -rf "$dir"
    fi
    mkdir -p "$dir"
    : >"$dir/$marker"
}

show_result() {
    local dir=$1 status=$2
    echo
    echo "quorvex read ended with exit status $status. Its files are in $(pwd)/$dir:"
    ls -l "$dir"
    echo "See \"Reading the results\" in README.md, for example:"
    echo "  grep -A6 '\"Model Number (MN)\" :' $dir/nvme.info.json"
}

if ! compgen -G "/sys/block/nvme*" >/dev/null; then
    echo "No NVMe drive here: running quorvex read in a virtual machine with an emulated NVMe controller"
    fresh_output out/vm
    status=0
    bash tests/e2e/run-in-vm.sh --out out/vm --in "$COMMAND_FILE" -- build/quorvex read-all -n 0 || status=$?
    if [[ $status -eq 77 ]]; then
        echo "This machine cannot run the virtual machine (see the message above)."
        exit 0
    fi
    show_result out/vm "$status"
    exit "$status"
fi

if [[ $(id -u) -ne 0 ]]; then
    echo "This machine has an NVMe drive; reading it needs root: run 'sudo bash scripts/run.sh'."
    exit 0
fi
echo "WARNING: reading the NVMe drive of this machine: quorvex sends it Identify, Get Log Page"
echo "WARNING: and Get Features admin commands (reading only; no self-test, no sanitize)."
fresh_output out/drive
status=0
./build/quorvex "$COMMAND_FILE" -d out/drive || status=$?
show_result out/drive "$status"
exit "$status"
