#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The host's figures on this PC, on a virtual X display (Xvfb) with SDL's disk audio driver
# writing to /dev/null (sound is rendered in real time, as for a device):
#   start to the whole title screen; CPU of the game's process while the title waits and
#   during ordinary play; the lateness of delays while every core is kept busy by other
#   processes; the audio renderer's own account of its stamp-to-device latency, also for the
#   first tone after a silence long enough for the audio device's thread to park.
#   scripts/measure-host.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
TITLE_RUNS=7
PAUSES=300
TONES=200
WAKE_TONES=10
IDLE_SECONDS=10
PLAY_SECONDS=30
CPU_RUNS=3  # windows of each, one after the other: their median and spread

source scripts/game-window.sh
need_x_tools measure-host
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target Vorngame vorn_hostmeasure >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

start_display "$work"
pids+=($xvfb)
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
measure="$build/tools/hostmeasure/vorn_hostmeasure"

echo "== start to the whole title screen ($TITLE_RUNS runs)"
for _ in $(seq "$TITLE_RUNS"); do
  bash -c 'exec "$0" title "$EPOCHREALTIME"' "$measure" 2>/dev/null
done | tee "$work/title" | awk '{ printf "%s ", $4 } END { print "ms" }'
awk '{ print $4 }' "$work/title" | sort -n | awk '{ v[NR] = $1 } END { printf "median %.1f ms\n", v[int((NR + 1) / 2)] }'

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"

# Nanoseconds on a CPU of all the threads of a process (the scheduler's own account, finer than
# the ticks of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'; }
cpu_share() {  # pid seconds: CPU_RUNS windows, each, then the median and the spread
  local before after
  for _ in $(seq "$CPU_RUNS"); do
    before=$(cpu_ns "$1"); sleep "$2"; after=$(cpu_ns "$1")
    awk -v t=$((after - before)) -v s="$2" 'BEGIN { printf "%.3f\n", 100 * t / 1e9 / s }'
  done | sort -n | awk '{ v[NR] = $1; printf "%s ", $1 }
    END { printf "%% of one core; median %.3f %% (%.3f-%.3f)\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

"$build/vorngame" >/dev/null 2>"$work/game.err" &
game=$!
pids+=($game)
point_at_game_window measure-host "$work/game.err"
sleep 2
echo "== CPU while the title waits for a key ($CPU_RUNS times ${IDLE_SECONDS} s)"
cpu_share "$game" "$IDLE_SECONDS"

start_ordinary_play $((CPU_RUNS * PLAY_SECONDS + 2))
pids+=($player)
echo "== CPU during ordinary play ($CPU_RUNS times ${PLAY_SECONDS} s)"
cpu_share "$game" "$PLAY_SECONDS"
kill "$player" "$game" 2>/dev/null || true

echo "== delay lateness with every core busy ($PAUSES delays)"
for _ in $(seq "$(nproc)"); do
  ( while :; do :; done ) &
  pids+=($!)
done
"$measure" pauses "$PAUSES" 2>/dev/null
for pid in "${pids[@]: -$(nproc)}"; do kill "$pid" 2>/dev/null || true; done

echo "== audio latency, stamp to device ($TONES tones)"
"$measure" latency "$TONES" 2>/dev/null
echo "== audio latency of the first tone after a silence ($WAKE_TONES tones)"
"$measure" wake "$WAKE_TONES" 2>/dev/null
