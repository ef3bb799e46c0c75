#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a given time or number of executions, then prints one line
# per target: executions, executions per second, corpus size and findings.
#
#   tests/fuzz/run-fuzz.sh [--time SECONDS | --runs N] [--jobs N] [--build DIR]
#                          [--seeds] [--no-build] [TARGET...]
#
#   --time SECONDS  run each target this long (default 10)
#   --runs N        run each target for N executions (with --time as well:
#                   whichever comes first)
#   --jobs N        run N targets at a time (default 1); each is one process
#   --build DIR     build directory (default build-fuzz)
#   --seeds         write the seed corpora tests/fuzz/corpus/ anew from the test
#                   fixtures (quorvex_fuzz_seeds) and stop
#   --no-build      use the targets already built
#   TARGET...       only these targets (names as in DIR/fuzz-targets.txt)
#
# Each target starts from its seeds (tests/fuzz/corpus/TARGET, never written by
# a run) and keeps what it learns in DIR/corpus/TARGET, so later runs go on
# from there. A finding (crash, sanitizer report, leak, time-out) leaves its
# input in DIR/findings/TARGET/ (beside slow-unit-* inputs, which are none)
# and its log in DIR/logs/TARGET.log; reproduce it with
# DIR/tests/fuzz/fuzz_TARGET FILE. QUORVEX_BUILD_JOBS limits the build
# (default: every core). Exit status: 0 without findings, 1 with findings, 2
# on a usage or build error.
set -euo pipefail
cd "$(dirname "$0")/../.."
repository=$(pwd)

seconds=""
runs=""
jobs=1
build=build-fuzz
seeds_only=0
do_build=1
selected=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --time) seconds=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --build) build=$2; shift 2 ;;
        --seeds) seeds_only=1; shift ;;
        --no-build) do_build=0; shift ;;
        -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
        -*) echo "run-fuzz.sh: unknown option $1" >&2; exit 2 ;;
        *) selected+=("$1"); shift ;;
    esac
done

[[ -n "$runs" || -n "$seconds" ]] || seconds=10

compiler=$(command -v clang++-14 || command -v clang++ || true)
if [[ -z "$compiler" ]]; then
    echo "run-fuzz.sh: clang++ not found (scripts/install-deps.sh installs clang-14)" >&2
    exit 2
fi

if [[ $do_build -eq 1 ]]; then
    mkdir -p "$build"
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$compiler" -DQUORVEX_FUZZ=ON \
        >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 2; }
    cmake --build "$build" -j"${QUORVEX_BUILD_JOBS:-$(nproc)}" >"$build/build.log" 2>&1 || { tail -50 "$build/build.log" >&2; exit 2; }
fi

if [[ $seeds_only -eq 1 ]]; then
    rm -rf tests/fuzz/corpus
    "$build/tests/fuzz/quorvex_fuzz_seeds" tests/fuzz/corpus
    echo "Seeds written to tests/fuzz/corpus/ ($(find tests/fuzz/corpus -type f | wc -l) files)"
    exit 0
fi

mapfile -t targets < <(awk 'NF { print $1 }' "$build/fuzz-targets.txt")
if [[ ${#selected[@]} -gt 0 ]]; then
    for name in "${selected[@]}"; do
        grep -q "^$name " "$build/fuzz-targets.txt" || { echo "run-fuzz.sh: no target $name" >&2; exit 2; }
    done
    targets=("${selected[@]}")
fi

mkdir -p "$build/logs" "$build/results"

# Runs one target; writes "name executions seconds exec/s corpus findings" to
# results/NAME.
run_target() {
    local name=$1
    local corpus="$build/corpus/$name" findings="$build/findings/$name" seeds="tests/fuzz/corpus/$name"
    local log="$build/logs/$name.log"
    rm -rf "$findings"
    mkdir -p "$corpus" "$findings"
    [[ -d "$seeds" ]] || seeds=""
    # A Persistent Event Log of 3-byte events decodes tens of thousands of
    # events: seconds under the sanitizers, which the time-out allows for.
    local options=(-print_final_stats=1 -timeout=60 -rss_limit_mb=2560 "-artifact_prefix=$findings/")
    [[ -n "$runs" ]] && options+=("-runs=$runs")
    [[ -n "$seconds" ]] && options+=("-max_total_time=$seconds")
    local max_len dictionary start end status=0
    read -r _ max_len dictionary < <(grep "^$name " "$build/fuzz-targets.txt")
    [[ "$max_len" != 0 ]] && options+=("-max_len=$max_len")
    [[ "$dictionary" != "-" ]] && options+=("-dict=$repository/tests/fuzz/$dictionary")
    start=$(date +%s.%N)
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/tests/fuzz/fuzz_$name" "${options[@]}" "$corpus" ${seeds:+"$seeds"} >"$log" 2>&1 || status=$?
    end=$(date +%s.%N)
    local executions elapsed rate units count
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    executions=${executions:-0}
    elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    units=$(find "$corpus" -type f | wc -l)
    # Slow inputs (slow-unit-*) are kept beside the findings but are none.
    count=$(find "$findings" -type f ! -name 'slow-unit-*' | wc -l)
    if [[ $status -ne 0 && $count -eq 0 ]]; then count=1; fi
    echo "$name $executions $elapsed ${rate:-0} $units $count" >"$build/results/$name"
}
export -f run_target
export build runs seconds repository

rm -f "$build"/results/*
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target "$1"' _ {}

printf '%-28s %14s %9s %10s %8s %9s\n' target executions seconds exec/s corpus findings
total=0
found=0
for name in "${targets[@]}"; do
    read -r _ executions elapsed rate units count <"$build/results/$name"
    printf '%-28s %14s %9s %10s %8s %9s\n' "$name" "$executions" "$elapsed" "$rate" "$units" "$count"
    total=$((total + executions))
    if [[ $count -ne 0 ]]; then
        found=1
        echo "  findings of $name: $build/findings/$name/ (log: $build/logs/$name.log)"
        grep -m1 -E 'ERROR: |runtime error:|FUZZ FINDING' "$build/logs/$name.log" | sed 's/^/    /' || true
    fi
done
echo "total executions: $total"
exit $found
