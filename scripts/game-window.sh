# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the measuring scripts: a virtual X display of their own, and the game's window on it
# with the pointer over it (keys from xdotool go to the window under the pointer).

# Stops the script when Xvfb or xdotool is missing. $1: the script's name for the message.
need_x_tools() {
  for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$1: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 1; }
  done
}

# Starts Xvfb on a display number it picks free itself (written to fd 3) and exports DISPLAY; the
# server's process id is left in $xvfb. $1: a scratch folder. A desktop's X server runs on when a
# program closes; Xvfb on its own would reset itself whenever its last client left, and the next
# program to start would wait for that reset (tens of milliseconds of a start-up measured).
start_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$1/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [[ -s "$1/display" ]] && break; sleep 0.05; done
  export DISPLAY=:$(head -1 "$1/display")
}

# Waits for the game's window and puts the pointer over it; stops the script, showing the game's
# standard error, when no window appears. $1: the script's name, $2: the game's standard error.
point_at_game_window() {
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name " THE VORNAKEL " 2>/dev/null | head -1) && [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || { echo "$1: the game's window did not appear" >&2; cat "$2" >&2; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}

# Ordinary play, in the background: a key out of the title, then the cannon moved about, a shot
# now and then, the helicopter hopping meanwhile. $1: seconds to keep playing. The player's
# process id is left in $player.
start_ordinary_play() {
  xdotool key space
  sleep 1
  ( end=$((SECONDS + $1))
    while (( SECONDS < end )); do
      xdotool keydown Right; sleep 2; xdotool keyup Right
      xdotool keydown space; sleep 1.5; xdotool keyup space; sleep 3
      xdotool keydown Left; sleep 2; xdotool keyup Left
      sleep 2
    done ) &
  player=$!
}
