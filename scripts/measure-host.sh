#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The host's figures on this PC, on a virtual X display (Xvfb) with SDL's disk audio driver
# writing to /dev/null (sound is rendered in real time, as for a device):
#   start to the whole title screen; CPU of the game's process while the title waits, during
#   ordinary play, and in play under a flood of keys (xdotool key --delay 0), with the process's
#   wake-ups; the lateness of delays while every core is kept busy by other processes; the audio
#   renderer's own account of its stamp-to-device latency, also for the first tone after a
#   silence long enough for the audio device's thread to park.
#   scripts/measure-host.sh [BUILD_DIR] [PREVIOUS_COMMIT]     (default: build)
# With PREVIOUS_COMMIT (say the commit before a change) that commit's game is built too (in
# BUILD_DIR/previous-COMMIT) and the start, the CPU figures and the flood are measured for both,
# taking turns, in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
TITLE_RUNS=7
PAUSES=300
TONES=200
WAKE_TONES=10
IDLE_SECONDS=10
PLAY_SECONDS=30
FLOOD_SECONDS=10
FLOOD_KEYS=2000  # one xdotool call's keys; the flood is such calls one after the other
FLOOD_RATE=3000  # keys a second of the paced flood: what xdotool reached against older games
CPU_RUNS=3  # windows of each, one after the other: their median and spread

source scripts/game-window.sh
source scripts/previous-build.sh
need_x_tools measure-host
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"${JOBS:-6}" --target Vorngame vorn_hostmeasure >/dev/null
measured_games "$build" "${2:-}"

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
median() { sort -n | awk '{ v[NR] = $1 } END { printf "median %.1f ms (%.1f-%.1f)\n", v[int((NR + 1) / 2)], v[1], v[NR] }'; }

echo "== start to the whole title screen ($TITLE_RUNS runs each, taking turns)"
for _ in $(seq "$TITLE_RUNS"); do
  for i in "${!builds[@]}"; do
    bash -c 'exec "$0" title "$EPOCHREALTIME"' "${builds[$i]}/tools/hostmeasure/vorn_hostmeasure" 2>/dev/null |
      awk '{ print $4 }' >>"$work/title$i"
  done
done
for i in "${!builds[@]}"; do echo "${names[$i]}: $(tr '\n' ' ' <"$work/title$i")ms; $(median <"$work/title$i")"; done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"

# The scheduler's own account of all the threads of a process (finer than the ticks of
# /proc/PID/stat): nanoseconds on a CPU, and the times a thread was put on one (its wake-ups).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'; }
wakeups() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $3 } END { printf "%.0f\n", n }'; }
cpu_share() {  # pid seconds: CPU_RUNS windows, each, then the median and the spread
  local before after w0 w1
  for _ in $(seq "$CPU_RUNS"); do
    before=$(cpu_ns "$1"); w0=$(wakeups "$1"); sleep "$2"; after=$(cpu_ns "$1"); w1=$(wakeups "$1")
    awk -v t=$((after - before)) -v w=$((w1 - w0)) -v s="$2" \
      'BEGIN { printf "%.3f %.0f\n", 100 * t / 1e9 / s, w / s }'
  done | sort -n | awk '{ v[NR] = $1; w[NR] = $2; printf "%s ", $1 }
    END { printf "%% of one core; median %.3f %% (%.3f-%.3f), %s wake-ups a second\n", v[int((NR + 1) / 2)], v[1], v[NR], w[int((NR + 1) / 2)] }'
}

# Keys as fast as xdotool sends them (xdotool key --delay 0), for $1 seconds; with $3, at most
# that many a second, sent a tenth of them each tenth of a second. The count sent is written to $2.
flood() {
  local end=$((SECONDS + $1)) keys n=0 per=$((FLOOD_KEYS / 4)) next
  [[ -n ${3:-} ]] && per=$(($3 / 40))
  keys=$(for _ in $(seq "$per"); do printf 'a s d f '; done)
  next=$(date +%s%N)
  while (( SECONDS < end )); do
    xdotool key --delay 0 $keys
    n=$((n + 4 * per))
    if [[ -n ${3:-} ]]; then
      next=$((next + 100000000))
      local left=$(( (next - $(date +%s%N)) / 1000 ))
      (( left > 0 )) && sleep "$(awk -v u=$left 'BEGIN { printf "%.6f", u / 1e6 }')"
    fi
  done
  echo "$n" >"$2"
}
# CPU and wake-ups of process $1 in play under a flood; $2: keys a second, or nothing for as fast
# as xdotool goes.
flood_share() {
  flood $((FLOOD_SECONDS + 2)) "$work/flood" ${2:-} &
  local flooder=$! before after w0 w1
  sleep 1
  before=$(cpu_ns "$1"); w0=$(wakeups "$1"); sleep "$FLOOD_SECONDS"
  after=$(cpu_ns "$1"); w1=$(wakeups "$1")
  wait "$flooder"
  awk -v t=$((after - before)) -v w=$((w1 - w0)) -v s="$FLOOD_SECONDS" -v k="$(cat "$work/flood")" \
    -v f=$((FLOOD_SECONDS + 2)) 'BEGIN { printf "%d keys a second, %d s: %.3f %% of one core, %.0f wake-ups a second\n", k / f, s, 100 * t / 1e9 / s, w / s }'
}

for i in "${!builds[@]}"; do
  echo "== ${names[$i]}"
  "${builds[$i]}/vorngame" >/dev/null 2>"$work/game.err" &
  game=$!
  pids+=($game)
  point_at_game_window measure-host "$work/game.err"
  sleep 2
  echo "CPU while the title waits for a key ($CPU_RUNS times ${IDLE_SECONDS} s): $(cpu_share "$game" "$IDLE_SECONDS")"
  start_ordinary_play $((CPU_RUNS * PLAY_SECONDS + 2))
  pids+=($player)
  echo "CPU during ordinary play ($CPU_RUNS times ${PLAY_SECONDS} s): $(cpu_share "$game" "$PLAY_SECONDS")"
  kill "$player" 2>/dev/null || true
  wait "$player" 2>/dev/null || true
  sleep 2
  # Letters: the game takes them in play and does nothing with them.
  echo "CPU in play under a key flood at ${FLOOD_RATE} keys a second: $(flood_share "$game" "$FLOOD_RATE")"
  echo "CPU in play under a key flood as fast as xdotool goes: $(flood_share "$game")"
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"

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
