#!/bin/sh
# Runs inside the virtual machine (busybox sh, as root, in the working
# directory that run-in-vm.sh shares with the host), against the emulated
# controller /dev/nvme0. It runs quorvex as a user does, each run with its
# own log directory, and records every run's exit status in that directory
# ("exit-status", the console output in "console.txt"); then the test program
# quorvex_e2e_tests checks what the runs wrote, and the library on the driver.
# Everything stays in the working directory.
#
#   guest-run.sh [default | critical-warning]
#
# default: the controller as QEMU makes it: help text, read, five samples with
#   a rules file, a read against a compare file, self-test, sanitize, and the
#   five samples at 2,000 ms while the system clock is set back 10 s and then
#   forward an hour (last, since it leaves the clock an hour ahead).
# critical-warning: the controller reports a critical warning (run-e2e.sh
#   boots it with smart_critical_warning set): the five samples again, which
#   the rules file now fails.
#
# The command files and the rules file are in the working directory
# (run-e2e.sh copies them there). The exit status is that of quorvex -h when
# it failed, otherwise that of the test program: the expected exit status of
# every quorvex run is one of its checks.
configuration=${1:-default}

# run NAME ARGUMENTS...: quorvex ARGUMENTS -n 0 -d NAME
run() {
  name=$1
  shift
  mkdir -p "$name"
  quorvex "$@" -n 0 -d "$name" >"$name/console.txt" 2>&1
  status=$?
  echo "$status" >"$name/exit-status"
  echo "quorvex $* -n 0 -d $name: exit status $status"
}

help_status=0
case "$configuration" in
  default)
    quorvex -h >quorvex-help.txt 2>&1
    help_status=$?
    echo "quorvex -h: exit status $help_status, output in quorvex-help.txt"
    [ "$help_status" -eq 0 ] || cat quorvex-help.txt
    run read-all read-all
    run read-samples read-samples
    run read-compare read-all -c read-all/nvme.info.json
    run selftest selftest
    run sanitize sanitize
    # Steps of the system clock during a run, as NTP at boot or date -s make
    # them: about 3 s in, back 10 s; about 7 s in, forward an hour.
    (
      sleep 3
      date -s "@$(($(date +%s) - 10))" >/dev/null
      sleep 4
      date -s "@$(($(date +%s) + 3600))" >/dev/null
    ) &
    clock_steps=$!
    run read-clock-steps read-samples -i 2000
    wait "$clock_steps"
    filter='-CriticalWarning*'
    ;;
  critical-warning)
    run read-samples read-samples
    filter='CriticalWarning*'
    ;;
  *)
    echo "guest-run: unknown configuration '$configuration'" >&2
    exit 125
    ;;
esac

quorvex_e2e_tests --gtest_filter="$filter" --gtest_output=xml:e2e-results.xml >e2e-tests.txt 2>&1
tests_status=$?
cat e2e-tests.txt

[ "$help_status" -eq 0 ] || exit "$help_status"
exit "$tests_status"
