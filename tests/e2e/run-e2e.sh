#!/usr/bin/env bash
# Runs the end-to-end tests in a virtual machine with an emulated NVMe
# controller (run-in-vm.sh): quorvex -h and the test program quorvex_e2e_tests
# of a build directory, as root against /dev/nvme0. The files they write land
# in OUT_DIR (made afresh; an OUT_DIR not made by this script is refused).
#
#   run-e2e.sh BUILD_DIR OUT_DIR [run-in-vm.sh options]
#
# Exit status: as run-in-vm.sh (77: this machine cannot run the virtual
# machine).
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
exec bash "$here/run-in-vm.sh" --out "$out" "$@" \
  --with "$build/quorvex" --with "$build/tests/e2e/quorvex_e2e_tests" \
  -- "$here/guest-run.sh"
