#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Whether the tests that wait for real things (the game in its window on Xvfb, the Windows folder
# under wine, the page in chromium) pass every time on a busy machine: runs them RUNS times with
# stress-ng keeping LOAD more processes busy beside them, and reports each suite's passes, every
# test that failed and the load average the runs saw. Not part of `make test`.
#   scripts/flake-check.sh [RUNS [LOAD]]     (20 and 30; BUILD=build, a built release tree)
# LANES=N runs N runs at a time, each run's three suites at once (the page's in a build folder of
# its lane in this checkout, build-flake/laneK, which reuses $BUILD's SDL2 for the web): the runs'
# own load then adds to stress-ng's.
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
load=${2:-30}
lanes=${LANES:-1}
build=${BUILD:-build}
log=$(mktemp -d)
command -v stress-ng >/dev/null || { echo "flake-check: stress-ng is missing (make deps)" >&2; exit 1; }
[ -f "$build/CTestTestfile.cmake" ] || { echo "flake-check: no built tree in $build" >&2; exit 1; }
[[ $runs =~ ^[1-9][0-9]*$ && $load =~ ^[0-9]+$ && $lanes =~ ^[1-9][0-9]*$ ]] ||
    { echo "flake-check: RUNS and LANES are counts, LOAD a number of processes" >&2; exit 2; }

stress-ng --cpu "$load" --quiet &
stress=$!
# The load average once a minute, for the figures.
(while sleep 60; do cut -d' ' -f1 /proc/loadavg; done) >"$log/loads" &
sampler=$!
trap 'kill "$stress" "$sampler" 2>/dev/null; wait 2>/dev/null' EXIT
echo "flake-check: $runs runs, $lanes at a time, stress-ng --cpu $load beside them;" \
     "load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

suites=(host windows web)
webbuild() {  # webbuild LANE: where that lane builds and serves the page
    if ((lanes == 1)); then echo "$build"; return; fi
    local dir=build-flake/lane$1
    mkdir -p "$dir"
    for shared in web-deps sources; do
        [ -e "$dir/$shared" ] || ln -s "$(cd "$build" && pwd)/$shared" "$dir/$shared"
    done
    echo "$dir"
}
run_suite() {  # run_suite NAME RUN LANE: the suite once; its output and result in the log folder
    local out=$log/$1-$2
    case "$1" in
        host) ctest --test-dir "$build" -L host --output-on-failure -j4 --timeout 900 ;;
        windows) ctest --test-dir "$build" -R '^(windows_wine|launcher_wine)$' \
                       --output-on-failure --timeout 900 ;;
        web) BUILD=$(webbuild "$3") scripts/test-web.sh ;;
    esac >"$out" 2>&1
    echo $? >"$out.rc"
}
run_lane() {  # run_lane LANE: runs LANE, LANE + LANES, ...; each run's suites at once
    local run suite
    for ((run = $1; run <= runs; run += lanes)); do
        if ((lanes == 1)); then
            for suite in "${suites[@]}"; do run_suite "$suite" "$run" "$1"; done
        else
            for suite in "${suites[@]}"; do run_suite "$suite" "$run" "$1" & done
            wait
        fi
        for suite in "${suites[@]}"; do
            [ "$(cat "$log/$suite-$run.rc")" = 0 ] && continue
            echo "run $run: $suite FAILED (load $(cut -d' ' -f1 /proc/loadavg)):"
            grep -E '^\s+[0-9]+ - |^FAIL|not ok|Error:' "$log/$suite-$run" | head -10 | sed 's/^/  /'
            cp "$log/$suite-$run" "/tmp/flake-check-$suite-$run.log"
        done
        echo "run $run of $runs done, $(($(date +%s) - start)) s, load $(cut -d' ' -f1-3 /proc/loadavg)"
    done
}
start=$(date +%s)
for ((lane = 1; lane <= lanes; lane++)); do run_lane "$lane" & done
wait $(jobs -p | grep -vx -e "$stress" -e "$sampler")

echo
echo "flake-check: $runs runs in $(($(date +%s) - start)) s beside stress-ng --cpu $load," \
     "load average $(sort -n "$log/loads" | awk '{a[NR] = $1} END {if (NR) printf "%s to %s, median %s", a[1], a[NR], a[int((NR + 1) / 2)]; else print "not sampled"}'):"
bad=0
for suite in "${suites[@]}"; do
    passed=$(cat "$log/$suite-"*.rc 2>/dev/null | grep -cx 0)
    echo "  $suite: $passed of $runs passed"
    [ "$passed" -eq "$runs" ] || bad=1
done
failing=$(cat "$log"/*-[0-9]* | grep -E '^\s+[0-9]+ - ' | sed -E 's/^\s+[0-9]+ - //; s/ \(.*//' | sort | uniq -c)
[ -z "$failing" ] || { echo "tests that failed (times, name; logs in /tmp/flake-check-*.log):"; echo "$failing"; }
rm -rf "$log"
exit "$bad"
