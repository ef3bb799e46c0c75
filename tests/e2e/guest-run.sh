#!/bin/sh
# Runs inside the virtual machine (busybox sh, as root, in the working
# directory that run-in-vm.sh shares with the host), against the emulated
# controller /dev/nvme0: quorvex's help text, then the end-to-end tests.
# Everything they write stays in the working directory. The exit status is
# the first failure's: quorvex -h, then the tests.
quorvex -h >quorvex-help.txt 2>&1
help_status=$?
echo "quorvex -h: exit status $help_status, output in quorvex-help.txt"
[ "$help_status" -eq 0 ] || cat quorvex-help.txt

quorvex_e2e_tests --gtest_output=xml:e2e-results.xml >e2e-tests.txt 2>&1
tests_status=$?
cat e2e-tests.txt

[ "$help_status" -eq 0 ] || exit "$help_status"
exit "$tests_status"
