#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# CPU of the game's process through every phase of a game on the player's PC (release build,
# the window on a virtual X display, sound rendered in real time by SDL's disk driver into
# /dev/null, the FM card present): the title waiting, play with every shot hitting, the
# explosion, the prize game's sweep, GAME OVER's tones and key wait, the title again. The
# measuring tool steers the game through them (see vorn_hostmeasure game); xdotool presses the
# keys. Each phase's figure is the process's CPU time (all threads) and the game thread's, over
# the phase's real time, from the tool's own clocks. Prints the runs and, per phase, the median
# and the spread; the machine's load before and after, and what a bare wake-up of a thread costs
# it then (a thread that only sleeps as long as an audio block, as the audio device's does).
#   scripts/measure-phases.sh [RUNS] [BUILD_DIR] [PREVIOUS_COMMIT]     (defaults: 3, build)
# With PREVIOUS_COMMIT that commit's game is built too (in BUILD_DIR/previous-COMMIT) and played
# as many times, taking turns with this one's, its medians printed beside.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
build=${2:-build}
WAIT_SECONDS=15  # the title's key wait, each time
SETTLE_SECONDS=3  # of it before the wait alone is measured: sound dying away, the last frames
PHASE_LIMIT=300  # seconds a run may take before it is given up

source scripts/game-window.sh
source scripts/previous-build.sh
need_x_tools measure-phases
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"${JOBS:-6}" --target vorn_hostmeasure >/dev/null
measured_games "$build" "${3:-}"

work=$(mktemp -d)
game=""
cleanup() {
  [[ -n "$game" ]] && kill "$game" 2>/dev/null || true
  [[ -n "${xvfb:-}" ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_display "$work"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

# Nanoseconds on a CPU of all the threads of a process (the scheduler's own account).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'; }
# The title's key wait alone: the process's CPU over the wait after it settled, as a phase line
# of its own. $1: the phase's name, $2: log.
measure_wait() {
  sleep "$SETTLE_SECONDS"
  local before after span=$((WAIT_SECONDS - SETTLE_SECONDS))
  before=$(cpu_ns "$game"); sleep "$span"; after=$(cpu_ns "$game")
  awk -v t=$((after - before)) -v s="$span" -v name="$1" \
    'BEGIN { printf "%s: %d s, process %.3f %% of a core, game thread - %%\n", name, s, 100 * t / 1e9 / s }' >>"$2.wait"
}

# Waits until the tool says the phase has begun. $1: log, $2: phase.
wait_phase() {
  local until=$((SECONDS + PHASE_LIMIT))
  until grep -qx "phase $2" "$1"; do
    (( SECONDS < until )) || { echo "measure-phases: no $2 phase" >&2; cat "$1" >&2; exit 1; }
    sleep 0.1
  done
}

SLEEPS=300
bare_wake() { echo "a bare wake-up: $("$build/tools/hostmeasure/vorn_hostmeasure" sleeps "$SLEEPS")"; }
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
bare_wake
for run in $(seq "$runs"); do
for b in "${!builds[@]}"; do
  log="$work/run$run.$b"
  "${builds[$b]}/tools/hostmeasure/vorn_hostmeasure" game >"$log" 2>"$work/err" &
  game=$!
  point_at_game_window measure-phases "$work/err"
  wait_phase "$log" title
  measure_wait "title waiting" "$log"
  xdotool key Return
  wait_phase "$log" play
  xdotool keydown space
  wait_phase "$log" gameover
  xdotool keyup space
  # The space bar's repeats typed during the last shot end GAME OVER's key wait.
  wait_phase "$log" "title again"
  measure_wait "title again waiting" "$log"
  xdotool key Return
  until grep -q "^title again:" "$log"; do sleep 0.1; done
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  game=""
  cat "$log.wait" >>"$log"
  echo "== run $run, ${names[$b]}"
  grep -v '^phase ' "$log"
done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
bare_wake
for b in "${!builds[@]}"; do
echo "== ${names[$b]}: medians over $runs runs (spread: lowest to highest)"
cat "$work"/run*."$b" | grep -v '^phase ' | awk -F': ' '
  { split($2, f, " "); name = $1; p = f[4]; g = f[11]; n[name]++; ps[name, n[name]] = p; gs[name, n[name]] = g
    if (!(name in order)) { order[name] = ++count; names[count] = name } }
  function median(a, name, k,   i, j, t, v) {
    for (i = 1; i <= k; i++) v[i] = a[name, i]
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    if (v[1] == "-") return "-"
    return sprintf("%.3f (%.3f-%.3f)", v[int((k + 1) / 2)], v[1], v[k])
  }
  END { for (c = 1; c <= count; c++) { name = names[c]
          printf "  %-20s process %s %%, game thread %s %%\n", name, median(ps, name, n[name]), median(gs, name, n[name]) } }'
done
