#!/usr/bin/env bash
# Times `quorvex read` in the virtual machine against the emulated NVMe
# controller (tests/e2e/run-in-vm.sh): one sample, and 100 samples at interval
# 0, each beside `true` as the floor of starting a process, several runs each,
# printing the median and the spread (smallest, largest) of the wall time, the
# user and system CPU time and the peak resident memory of each.
#
#   bench/vm-read.sh [--build DIR] [--runs N] [--timeout SECONDS]
#
#   --build DIR        the normal build with quorvex and bench/quorvex_process_time
#                      (default build)
#   --runs N           runs of each program (default 5)
#   --timeout SECONDS  limit of the whole guest run (default 1200)
#
# The command file is bench/vm-read.cmd.json: every reader on, no hex data, no
# sample files but the first and the last; the console output of quorvex is
# dropped (its files stay in out/vm-read/). The guest runs under software
# emulation (tcg), so its times are far above a real machine's; compare the
# read with the floor beside it, not with other machines. Exit status: that of
# run-in-vm.sh (77: this machine cannot run the virtual machine).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
runs=5
timeout_s=1200
while [[ $# -gt 0 ]]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --timeout) timeout_s=$2; shift 2 ;;
        -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
        *) echo "vm-read.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
for program in "$build/quorvex" "$build/bench/quorvex_process_time"; do
    [[ -x "$program" ]] || { echo "vm-read.sh: $program is missing: build first (cmake --build $build)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The guest program: busybox sh in the working directory shared with the host.
cat >"$work/vm-read-guest.sh" <<GUEST
#!/bin/sh
runs=$runs
status=0
quorvex_process_time --label "true (process floor)" \$runs true || status=1
quorvex_process_time --label "quorvex read, 1 sample" --quiet \$runs \\
    quorvex vm-read.cmd.json -n 0 -d out-1 -s 1 -i 0 || status=1
quorvex_process_time --label "quorvex read, 100 samples at interval 0" --quiet \$runs \\
    quorvex vm-read.cmd.json -n 0 -d out-100 -s 100 -i 0 || status=1
exit \$status
GUEST
chmod +x "$work/vm-read-guest.sh"

mkdir -p out/vm-read
bash tests/e2e/run-in-vm.sh --out out/vm-read --timeout "$timeout_s" \
    --in bench/vm-read.cmd.json --with "$build/quorvex" --with "$build/bench/quorvex_process_time" \
    -- "$work/vm-read-guest.sh" | tee out/vm-read/timings.txt
