#!/usr/bin/env bash
# Runs the end-to-end tests in a virtual machine with an emulated NVMe
# controller (run-in-vm.sh), booted twice:
#   1. the controller as QEMU makes it: quorvex -h, quorvex read, five samples
#      with a rules file, a read against a compare file, self-test, sanitize
#      and five samples while the system clock steps, then the test program quorvex_e2e_tests, which checks what
#      they wrote and the library on the driver (guest-run.sh default);
#   2. the controller reporting a critical warning (smart_critical_warning):
#      the five samples again, which the rules file fails, and their checks
#      (guest-run.sh critical-warning).
# quorvex and quorvex_e2e_tests come from a build directory; the command
# files and the rules file from this directory. The files of the first boot
# land in OUT_DIR, those of the second in OUT_DIR/critical-warning (OUT_DIR is
# made afresh; an OUT_DIR not made by this script is refused).
#
#   run-e2e.sh BUILD_DIR OUT_DIR [run-in-vm.sh options]
#
# Exit status: the first boot's failure, else the second's, each as
# run-in-vm.sh (77: this machine cannot run the virtual machine).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
(($# >= 2)) || { echo "usage: $0 BUILD_DIR OUT_DIR [run-in-vm.sh options]" >&2; exit 125; }
build=$1 out=$2
shift 2
for f in "$build/quorvex" "$build/tests/e2e/quorvex_e2e_tests"; do
  [[ -x $f ]] || { echo "run-e2e: $f is missing: build first (cmake --build $build)" >&2; exit 125; }
done
# OUT_DIR is emptied first, but only when an earlier run made it (or it is empty).
marker=.quorvex-e2e-output
if [[ -e $out ]]; then
  [[ -f $out/$marker || -z $(ls -A "$out" 2>/dev/null) ]] || { echo "run-e2e: $out exists and was not made by run-e2e.sh; not touching it" >&2; exit 125; }
  rm -rf "$out"
fi
mkdir -p "$out"
: >"$out/$marker"
inputs=()
for f in read-all.cmd.json read-samples.cmd.json selftest.cmd.json sanitize.cmd.json no-critical-warning.rules.json; do
  inputs+=(--in "$here/$f")
done
boot() {  # boot OUT CONFIGURATION [run-in-vm.sh options]
  local boot_out=$1 configuration=$2
  shift 2
  bash "$here/run-in-vm.sh" --out "$boot_out" "${inputs[@]}" "$@" \
    --with "$build/quorvex" --with "$build/tests/e2e/quorvex_e2e_tests" \
    -- "$here/guest-run.sh" "$configuration"
}
start=$SECONDS
status=0
boot "$out" default "$@" || status=$?
((status != 77)) || exit 77
warning_status=0
boot "$out/critical-warning" critical-warning --nvme-options smart_critical_warning=2 "$@" || warning_status=$?
echo "run-e2e: both boots took $((SECONDS - start)) s; exit status $status (default), $warning_status (critical warning)"
((status != 0)) || status=$warning_status
exit "$status"
