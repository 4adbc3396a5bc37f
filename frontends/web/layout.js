// SPDX-License-Identifier: GPL-2.0-or-later
// Where the picture and the controls go: the 640x480 picture as the largest 4:3 box that fits
// beside the controls, in whole device pixels, at a whole scale where that loses little. With
// touch controls they stand in the margins beside the picture in landscape, in a band below it
// in portrait, never on it, inside the screen's safe area. Fullscreen by a button or Alt+Enter.
'use strict';
window.VornLayout = (function () {
  const Width = 640, Height = 480;
  // A whole scale of the device's pixels is taken where it keeps this much of the box.
  const WholeScaleKeeps = 7 / 8;
  // The touch controls, in CSS pixels: ← and → square, FIRE as wide as both, Esc small.
  const KeySize = 64, EndSize = 48, Gap = 12, Edge = 12;
  const PairWidth = 2 * KeySize + Gap;
  const Margin = PairWidth + 2 * Edge;  // a landscape margin: the pair with its edges

  const canvas = document.getElementById('canvas');
  const controls = document.getElementById('touch');
  const below = document.getElementById('below');
  const insets = document.getElementById('insets');
  const [left, right, fire, end] = ['left', 'right', 'fire', 'end'].map((id) => document.getElementById(id));
  const fullscreen = document.getElementById('fullscreen');
  let touch = navigator.maxTouchPoints > 0;

  function place(e, x, y, w, h) {
    e.style.left = x + 'px';
    e.style.top = y + 'px';
    e.style.width = w + 'px';
    if (h !== undefined) e.style.height = h + 'px';
  }

  // The largest 4:3 box in w x h CSS pixels, whole device pixels wide and high.
  function pictureBox(w, h) {
    const ratio = window.devicePixelRatio || 1;
    let scale = Math.max(Math.min(w / Width, h / Height), 0.1) * ratio;
    if (scale >= 1 && Math.floor(scale) / scale >= WholeScaleKeeps) scale = Math.floor(scale);
    return { w: Math.floor(Width * scale) / ratio, h: Math.floor(Height * scale) / ratio };
  }

  function fit() {
    document.body.classList.toggle('touch', touch);
    controls.hidden = !touch;
    const safe = getComputedStyle(insets);
    const x0 = parseFloat(safe.paddingLeft) || 0, y0 = parseFloat(safe.paddingTop) || 0;
    const w = innerWidth - x0 - (parseFloat(safe.paddingRight) || 0);
    const h = innerHeight - y0 - (parseFloat(safe.paddingBottom) || 0);
    if (touch && w > h) {
      // Landscape: ← → at the foot of the left margin, FIRE of the right one, Esc at its top,
      // the words above the pair.
      const p = pictureBox(w - 2 * Margin, h);
      const m = (w - p.w) / 2, foot = y0 + h - Edge - KeySize;
      place(canvas, x0 + m, y0 + (h - p.h) / 2, p.w, p.h);
      place(left, x0 + (m - PairWidth) / 2, foot, KeySize, KeySize);
      place(right, x0 + (m - PairWidth) / 2 + KeySize + Gap, foot, KeySize, KeySize);
      place(fire, x0 + m + p.w + (m - PairWidth) / 2, foot, PairWidth, KeySize);
      place(end, x0 + w - Edge - EndSize, y0 + Edge, EndSize, EndSize);
      place(below, x0 + Edge, y0 + Edge, m - 2 * Edge);
      below.style.maxHeight = Math.max(0, foot - Gap - y0 - Edge) + 'px';
      return;
    }
    below.style.maxHeight = '';
    place(below, x0, 0, w);
    const words = below.offsetHeight;
    // Portrait: a band below the picture, Esc alone in its top row, the keys in the next.
    const band = touch ? Edge + EndSize + Gap + KeySize + Edge : 0;
    const p = pictureBox(w, h - band - words);
    const top = y0 + Math.max(0, (h - p.h - band - words) / 2);
    place(canvas, x0 + (w - p.w) / 2, top, p.w, p.h);
    if (touch) {
      const row = top + p.h + Edge + EndSize + Gap;
      place(end, x0 + (w - EndSize) / 2, top + p.h + Edge, EndSize, EndSize);
      place(left, x0 + Edge, row, KeySize, KeySize);
      place(right, x0 + Edge + KeySize + Gap, row, KeySize, KeySize);
      place(fire, x0 + w - Edge - PairWidth, row, PairWidth, KeySize);
    }
    place(below, x0, top + p.h + band, w);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    document.documentElement.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      // A phone turned on its side fits the picture best; the browser may refuse.
      if (touch && screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
    }, () => {});
  }
  fullscreen.hidden = !document.fullscreenEnabled;
  // Let go of the focus, or the space bar would press the button again.
  fullscreen.addEventListener('click', () => { fullscreen.blur(); toggleFullscreen(); });
  // Alt+Enter, as in the game's own window: the page's, the program never sees it.
  addEventListener('keydown', (e) => {
    if (e.code !== 'Enter' || !e.altKey || !e.isTrusted) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (!e.repeat) toggleFullscreen();
  }, true);

  addEventListener('resize', fit);
  // The safe area changes without a resize (a phone's notch, a bar coming): the probe's size
  // follows it.
  if (window.ResizeObserver) new ResizeObserver(fit).observe(insets, { box: 'border-box' });
  fit();
  return {
    fit,
    // A finger touched the page: the touch controls appear, if they were not there already.
    touched() { if (!touch) { touch = true; fit(); } },
  };
})();
