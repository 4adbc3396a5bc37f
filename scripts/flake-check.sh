#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Whether the tests that wait for real things (the game in its window on Xvfb, the Windows folder
# under wine, the page in chromium) pass every time on a busy machine: runs them RUNS times in a
# row with stress-ng keeping LOAD more processes busy beside them, and reports each suite's
# passes and every test that failed. Not part of `make test`.
#   scripts/flake-check.sh [RUNS [LOAD]]     (20 and 30; BUILD=build, a built release tree)
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
load=${2:-30}
build=${BUILD:-build}
log=$(mktemp -d)
command -v stress-ng >/dev/null || { echo "flake-check: stress-ng is missing (make deps)" >&2; exit 1; }
[ -f "$build/CTestTestfile.cmake" ] || { echo "flake-check: no built tree in $build" >&2; exit 1; }

stress-ng --cpu "$load" --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null' EXIT
echo "flake-check: $runs runs, stress-ng --cpu $load beside them; load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

declare -A passed
suites=(host windows web)
for suite in "${suites[@]}"; do passed[$suite]=0; done
run_suite() {  # run_suite NAME RUN: the suite once; its output in the log folder
    local out=$log/$1-$2
    case "$1" in
        host) ctest --test-dir "$build" -L host --output-on-failure -j4 --timeout 900 ;;
        windows) ctest --test-dir "$build" -R '^(windows_wine|launcher_wine)$' \
                       --output-on-failure --timeout 900 ;;
        web) BUILD=$build scripts/test-web.sh ;;
    esac >"$out" 2>&1
}
start=$(date +%s)
for ((run = 1; run <= runs; run++)); do
    for suite in "${suites[@]}"; do
        if run_suite "$suite" "$run"; then
            passed[$suite]=$((passed[$suite] + 1))
        else
            echo "run $run: $suite FAILED (load $(cut -d' ' -f1 /proc/loadavg)):"
            grep -E '^\s+[0-9]+ - |^FAIL|not ok|Error:' "$log/$suite-$run" | head -10 | sed 's/^/  /'
            cp "$log/$suite-$run" "/tmp/flake-check-$suite-$run.log"
        fi
    done
    echo "run $run of $runs done, $(($(date +%s) - start)) s, load $(cut -d' ' -f1-3 /proc/loadavg)"
done

echo
echo "flake-check: $runs runs in $(($(date +%s) - start)) s beside stress-ng --cpu $load:"
bad=0
for suite in "${suites[@]}"; do
    echo "  $suite: ${passed[$suite]} of $runs passed"
    [ "${passed[$suite]}" -eq "$runs" ] || bad=1
done
failing=$(cat "$log"/* | grep -E '^\s+[0-9]+ - ' | sed -E 's/^\s+[0-9]+ - //; s/ \(.*//' | sort | uniq -c)
[ -z "$failing" ] || { echo "tests that failed (times, name; logs in /tmp/flake-check-*.log):"; echo "$failing"; }
rm -rf "$log"
exit "$bad"
