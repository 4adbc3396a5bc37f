#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# CPU of the game's process while the PC is paused (Pause during ordinary play), against the
# same game playing, on a virtual X display with SDL's disk audio driver writing to /dev/null.
#   scripts/measure-pause.sh [BUILD_DIR] [RUNS]     (default: build, 3)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
SECONDS_PAUSED=20
source scripts/game-window.sh
need_x_tools measure-pause
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target Vorngame >/dev/null
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
start_display "$work"
pids+=($xvfb)
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null XDG_CONFIG_HOME=$work

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { print n }'; }
cpu_share() {  # pid seconds
  local before after
  before=$(cpu_ns "$1"); sleep "$2"; after=$(cpu_ns "$1")
  awk -v t=$((after - before)) -v s="$2" 'BEGIN { printf "%.3f\n", 100 * t / 1e9 / s }'
}

echo "== CPU while paused (${SECONDS_PAUSED} s each, $runs runs), % of one core"
for _ in $(seq "$runs"); do
  "$build/vorngame" >/dev/null 2>"$work/game.err" &
  game=$!
  pids+=($game)
  point_at_game_window measure-pause "$work/game.err"
  sleep 1
  xdotool key space
  sleep 2
  xdotool key Pause
  sleep 1
  cpu_share "$game" "$SECONDS_PAUSED"
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
done | tee "$work/paused" | tr '\n' ' '
echo
sort -n "$work/paused" | awk '{ v[NR] = $1 } END { printf "median %.3f %%, spread %.3f-%.3f %%\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
