// SPDX-License-Identifier: GPL-2.0-or-later
// Gamepads as the keyboard's keys, as in the game's own window: the D-pad or the left stick are
// the arrows, A the space bar, Start or Back Esc. The browser tells of a pad only through its
// readings, so they are looked at once a frame while a pad is there, and not at all otherwise.
// Even listening for a pad to come costs: the browser then polls its devices 60 times a second
// (in chromium about 2 % of a core more, with no pad at all), so the page listens only once the player
// has turned gamepads on, a choice it keeps for the next visit.
'use strict';
(function () {
  // Pads the browser lays out in its standard mapping: buttons and axes by their places.
  const Buttons = [[12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight'],
                   [0, 'Space'], [9, 'Escape'], [8, 'Escape']];
  const Axes = [[0, 'ArrowLeft', 'ArrowRight'], [1, 'ArrowUp', 'ArrowDown']];
  // How far the stick must lean before it counts as an arrow, and how far back before it does
  // not (so a stick resting near the line does not chatter): as the game's window, of 32767.
  const StickPressed = 16000 / 32767, StickReleased = 12000 / 32767;

  let frame = 0;
  let present = new Set();  // indexes of the pads read last time
  const leaning = new Map();  // a pad's axis -> the arrow it gives

  function read(pad) {
    const name = `pad${pad.index}:`;
    for (const [i, code] of Buttons) {
      const b = pad.buttons[i];
      VornKeys.hold(name + 'button' + i, b && b.pressed ? code : null);
    }
    for (const [i, low, high] of Axes) {
      const v = pad.axes[i] || 0, control = name + 'axis' + i, toward = v < 0 ? low : high;
      const code = Math.abs(v) > (leaning.get(control) === toward ? StickReleased : StickPressed) ? toward : null;
      leaning.set(control, code);
      VornKeys.hold(control, code);
    }
  }

  function poll() {
    frame = 0;
    const now = new Set();
    for (const pad of navigator.getGamepads ? navigator.getGamepads() : []) {
      if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
      now.add(pad.index);
      read(pad);
    }
    // A pad unplugged lets go of everything it held.
    for (const index of present) {
      if (now.has(index)) continue;
      VornKeys.releaseAll(`pad${index}:`);
      for (const control of [...leaning.keys()]) if (control.startsWith(`pad${index}:`)) leaning.delete(control);
    }
    const changed = now.size !== present.size;
    present = now;
    if (changed) shown();
    if (now.size) frame = requestAnimationFrame(poll);
  }
  const Kept = 'vorngame-gamepads';  // the choice, in the page's local storage
  const button = document.getElementById('gamepad');
  let on = false;
  const shown = () => {
    button.textContent = !on ? 'Gamepad: off' : present.size ? 'Gamepad: on, connected' : 'Gamepad: on (press a button on it)';
    button.setAttribute('aria-pressed', on);
  };
  const start = () => { if (!frame) poll(); };
  function turn(wanted) {
    on = wanted;
    try { localStorage.setItem(Kept, on ? 'on' : 'off'); } catch { /* not kept */ }
    for (const type of ['gamepadconnected', 'gamepaddisconnected'])
      if (on) addEventListener(type, start); else removeEventListener(type, start);
    if (on) {
      start();  // pads the browser already shows this page
      shown();
    } else {
      cancelAnimationFrame(frame);
      frame = 0;
      present = new Set();
      leaning.clear();
      VornKeys.releaseAll('pad');
      shown();
    }
  }
  // Let go of the focus, or the space bar would press the button again.
  button.addEventListener('click', () => { button.blur(); turn(!on); });
  let kept = null;
  try { kept = localStorage.getItem(Kept); } catch { /* none */ }
  if (kept === 'on') turn(true); else shown();
})();
