#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Windows game's figures under wine on a virtual X display, beside the native game's taken
# the same way on the same machine: the exe's size, and CPU (user + system, all threads) while the
# title waits and during ordinary play. Both render their sound in real time: the native game
# into SDL's disk driver writing to /dev/null, the Windows one through wine's ALSA driver into
# ALSA's null device.
# Under wine the figures are the game's own process and, beside it, every process of its wine
# prefix (the wine server, which carries the game's waits and window traffic, among them).
#   scripts/measure-windows.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
IDLE_SECONDS=10
PLAY_SECONDS=30
TICKS=$(getconf CLK_TCK)

source scripts/game-window.sh
need_x_tools measure-windows
for tool in wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "measure-windows: $tool is missing (apt-get install wine wine64)" >&2; exit 1; }
done
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target Vorngame vorn_windows_folder >/dev/null
exe=$build/windows/Vorngame.exe

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [[ -d "$work/prefix" ]] && WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_display "$work"
pids+=($xvfb)
mkdir -p "$work/home"
printf 'pcm.!default {\n  type plug\n  slave.pcm "null"\n}\n' >"$work/home/.asoundrc"
export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winepulse.drv=d"  # wine's ALSA driver only

echo "== Vorngame.exe: $(stat -c %s "$exe") bytes"

# CPU ticks of a set of processes.
ticks() { for pid in "$@"; do awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0; done | awk '{ s += $1 } END { print s + 0 }'; }
# Every process of this wine prefix.
prefix_pids() {
  for env in /proc/[0-9]*/environ; do
    tr '\0' '\n' 2>/dev/null <"$env" | grep -qx "WINEPREFIX=$WINEPREFIX" && basename "$(dirname "$env")"
  done
}
share() {  # ticks seconds
  awk -v t="$1" -v hz="$TICKS" -v s="$2" 'BEGIN { printf "%.2f %%", 100 * t / hz / s }'
}
# Prints the CPU of the game and of the set over the span, and of each process of the set that
# took any: $1 seconds, $2 the game, $3 the set's finder (a command).
measure() {
  local set=($($3)) before=() pid i
  for pid in "${set[@]}"; do before+=("$(ticks "$pid")"); done
  sleep "$1"
  local total=0 game=0 lines=""
  for i in "${!set[@]}"; do
    pid=${set[$i]}
    local used=$(( $(ticks "$pid") - before[i] ))
    total=$((total + used))
    [[ "$pid" == "$2" ]] && game=$used
    (( used > 0 )) && lines+="    $(share "$used" "$1")  $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | cut -c1-50)"$'\n'
  done
  echo "game $(share "$game" "$1") of one core; with all its processes $(share "$total" "$1")"
  (( ${#set[@]} > 1 )) && printf '%s' "$lines"
  return 0
}

play() {  # ordinary play, as in measure-host.sh
  start_ordinary_play $((PLAY_SECONDS + 2))
  pids+=($player)
}

run() {  # name, then the command
  local name=$1; shift
  "$@" >/dev/null 2>"$work/game.err" &
  game=$!
  pids+=($game)
  point_at_game_window measure-windows "$work/game.err"
  sleep 3
  echo "== $name: while the title waits for a key (${IDLE_SECONDS} s)"
  measure "$IDLE_SECONDS" "$game" "$finder"
  play
  echo "== $name: during ordinary play (${PLAY_SECONDS} s)"
  measure "$PLAY_SECONDS" "$game" "$finder"
  kill "$player" "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
}

native_pids() { echo "$game"; }
finder=native_pids
# SDL's disk driver paces itself as a device does (its ALSA driver on the null device would not).
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null run "native Vorngame" "$build/vorngame"

echo "== booting a fresh wine prefix"
start=$EPOCHREALTIME
wineboot -i >/dev/null 2>&1
wineserver -w
awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f s\n", b - a }'
finder=prefix_pids
run "Vorngame.exe under wine" wine "$exe"
