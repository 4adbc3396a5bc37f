// SPDX-License-Identifier: GPL-2.0-or-later
// The page's own controls (the touch controls, gamepads) as keys of the keyboard: a key is held
// while any control holds it, and goes down and up as the browser's key events with the key's
// position (code), the one way keys reach the program, which gives them to the PC as the
// keyboard's make and break codes.
'use strict';
window.VornKeys = (function () {
  // Each key's names in a KeyboardEvent.
  const Keys = {
    ArrowLeft: { key: 'ArrowLeft', keyCode: 37 },
    ArrowRight: { key: 'ArrowRight', keyCode: 39 },
    ArrowUp: { key: 'ArrowUp', keyCode: 38 },
    ArrowDown: { key: 'ArrowDown', keyCode: 40 },
    Space: { key: ' ', keyCode: 32 },
    Escape: { key: 'Escape', keyCode: 27 },
    Enter: { key: 'Enter', keyCode: 13 },
  };
  const holding = new Map();  // a control (its name) -> the code it holds
  const watchers = [];

  const holders = (code) => { let n = 0; for (const c of holding.values()) if (c === code) ++n; return n; };
  function send(type, code) {
    const k = Keys[code];
    window.dispatchEvent(new KeyboardEvent(type, { code, key: k.key, keyCode: k.keyCode, which: k.keyCode,
                                                   bubbles: true, cancelable: true }));
    for (const w of watchers) w(code, type === 'keydown');
  }

  // `control` now holds `code`, or nothing (null).
  function hold(control, code) {
    const was = holding.get(control) || null;
    if (was === code) return;
    if (code) holding.set(control, code); else holding.delete(control);
    if (was && !holders(was)) send('keyup', was);
    if (code && holders(code) === 1) send('keydown', code);
  }

  // Every control whose name starts with `prefix` lets go.
  function releaseAll(prefix = '') {
    for (const control of [...holding.keys()]) if (control.startsWith(prefix)) hold(control, null);
  }

  return { hold, releaseAll, held: (code) => holders(code) > 0, watch: (w) => watchers.push(w) };
})();

// A key held by a control that the player can no longer be touching or pressing: the page hidden
// or the window's focus lost lets go of all of them.
addEventListener('blur', () => VornKeys.releaseAll());
addEventListener('pagehide', () => VornKeys.releaseAll());
document.addEventListener('visibilitychange', () => { if (document.hidden) VornKeys.releaseAll(); });
