#!/usr/bin/env bash
# Times the whole program's read command on a simulated controller (the test
# program quorvex_test_program, a fake host tree with drive 0 and its fake
# wait clock, so interval 0 costs nothing) with bench/vm-read.cmd.json, and
# prints quorvex_process_time's line: wall, user and system CPU time and the
# peak resident memory of each run, then their medians. Exit status: 1 when a
# run did not end with status 0, else 0.
#
#   bench/program-memory.sh [--build DIR] [--runs N] [--controller NAME] SAMPLES...
#
#   --build DIR         the build with quorvex_test_program and
#                       bench/quorvex_process_time (default build)
#   --runs N            runs of each sample count (default 3)
#   --controller NAME   the test program's controller fixture (default
#                       read-healthy: 11 admin commands a sample;
#                       read-sample-drive-256: a drive in use with 256
#                       namespaces, every reader answered)
#
# Example: bench/program-memory.sh 1000 10000
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
runs=3
controller=read-healthy
samples=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --controller) controller=$2; shift 2 ;;
        -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
        -*) echo "program-memory.sh: unknown argument $1" >&2; exit 2 ;;
        *) samples+=("$1"); shift ;;
    esac
done
[[ ${#samples[@]} -gt 0 ]] || { echo "program-memory.sh: give the sample counts" >&2; exit 2; }
program=$(realpath "$build/tests/quorvex_test_program")
timer=$(realpath "$build/bench/quorvex_process_time")
command_file=$(realpath bench/vm-read.cmd.json)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The host as the virtual machine shows it: drive 0 (/dev/nvme0, namespace
# nvme0n1) on the PCI function 0000:00:02.0, the host files and DMI.
root=$work/root
pci=$root/sys/devices/pci0000:00/0000:00:02.0
controller_dir=$pci/nvme/nvme0
mkdir -p "$root/dev" "$root/sys/block" "$root/sys/bus/pci/devices" "$root/etc" "$root/sys/class/dmi/id" \
    "$controller_dir/nvme0n1"
: >"$root/dev/nvme0"
printf '%s\n' 0x1b36 >"$pci/vendor"
printf '%s\n' 0x0010 >"$pci/device"
printf '%s\n' "8.0 GT/s PCIe" >"$pci/max_link_speed"
printf '%s\n' "8.0 GT/s PCIe" >"$pci/current_link_speed"
printf '%s\n' 4 >"$pci/max_link_width"
printf '%s\n' 4 >"$pci/current_link_width"
ln -s ../../../devices/pci0000:00/0000:00:02.0 "$root/sys/bus/pci/devices/0000:00:02.0"
printf '%s\n' "Example SSD" >"$controller_dir/model"
printf '%s\n' 0000:00:02.0 >"$controller_dir/address"
printf '%s\n' 2097152 >"$controller_dir/nvme0n1/size"
ln -s ../../nvme0 "$controller_dir/nvme0n1/device"
ln -s ../devices/pci0000:00/0000:00:02.0/nvme/nvme0/nvme0n1 "$root/sys/block/nvme0n1"
printf '%s\n' 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"' >"$root/etc/os-release"
printf '%s\n' 0123456789abcdef0123456789abcdef >"$root/etc/machine-id"
printf '%s\n' 1.16.2 >"$root/sys/class/dmi/id/bios_version"
printf '%s\n' QEMU >"$root/sys/class/dmi/id/board_vendor"
printf '%s\n' "Standard PC" >"$root/sys/class/dmi/id/product_name"
cp "$command_file" "$work/read.cmd.json"

cd "$work"
# A run that ends with another status than 0 is reported by the timer and
# timed all the same (read-healthy answers few of the readers: status 22).
status=0
for count in "${samples[@]}"; do
    "$timer" --label "$controller, $count samples" --quiet "$runs" \
        "$program" --root "$root" --controller "$controller" -- read -n 0 -d "logs-$count" -s "$count" -i 0 || status=1
done
exit $status
