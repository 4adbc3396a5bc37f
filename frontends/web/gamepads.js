// SPDX-License-Identifier: GPL-2.0-or-later
// Gamepads as the keyboard's keys, as in the game's own window: the D-pad or the left stick are
// the arrows, A the space bar, Start or Back Esc. The browser tells of a pad only through its
// readings, so they are looked at once a frame while a pad is there, and not at all otherwise.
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
    present = now;
    if (now.size) frame = requestAnimationFrame(poll);
  }
  const start = () => { if (!frame) poll(); };
  addEventListener('gamepadconnected', start);
  addEventListener('gamepaddisconnected', start);
  // Pads the browser already showed this page (a reload) are there from the start.
  if (document.readyState === 'complete') start(); else addEventListener('load', start);
})();
