// SPDX-License-Identifier: GPL-2.0-or-later
// The touch controls: ←, →, FIRE and Esc, shown on a device that is touched. Each finger holds
// the key of the control under it, several fingers at once; a finger sliding from one control to
// the next changes key without lifting, and one that lifts, is cancelled or slides off lets go.
// Esc only for a finger put down on it, never one sliding onto it.
// A finger on the picture holds Enter: a touch goes on from the title and the game-over screen,
// as a key does, and means nothing in play.
'use strict';
(function () {
  const controls = document.getElementById('touch');
  const canvas = document.getElementById('canvas');
  const PictureKey = 'Enter';
  const EndKey = 'Escape';
  const fingers = new Map();  // pointer id -> the key it first held

  function codeAt(x, y, type) {
    const e = document.elementFromPoint(x, y);
    const control = e && e.closest('[data-code]');
    if (control && !controls.hidden) return control.dataset.code;
    return e === canvas && type !== 'mouse' ? PictureKey : null;
  }

  function down(e) {
    if (e.pointerType === 'touch') VornLayout.touched();
    const code = codeAt(e.clientX, e.clientY, e.pointerType);
    if (!code) return;
    e.preventDefault();
    fingers.set(e.pointerId, code);
    VornKeys.hold('touch' + e.pointerId, code);
  }
  function move(e) {
    if (!fingers.has(e.pointerId)) return;
    const code = codeAt(e.clientX, e.clientY, e.pointerType);
    VornKeys.hold('touch' + e.pointerId, code === EndKey && fingers.get(e.pointerId) !== EndKey ? null : code);
  }
  function up(e) {
    if (!fingers.delete(e.pointerId)) return;
    VornKeys.hold('touch' + e.pointerId, null);
  }
  // keys.js lets go of every key then; a finger still down holds nothing until it lifts.
  const forget = () => fingers.clear();
  addEventListener('blur', forget);
  addEventListener('pagehide', forget);
  document.addEventListener('visibilitychange', () => { if (document.hidden) forget(); });
  document.addEventListener('pointerdown', down);
  document.addEventListener('pointermove', move);
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) document.addEventListener(type, up);
  // No long-press menu, no selection, no zoom on the controls.
  controls.addEventListener('contextmenu', (e) => e.preventDefault());

  // The pressed look, whatever holds the key (a finger or a gamepad).
  VornKeys.watch((code, isDown) => {
    for (const b of controls.querySelectorAll(`[data-code="${code}"]`)) b.classList.toggle('down', isDown);
  });
})();
