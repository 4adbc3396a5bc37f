// SPDX-License-Identifier: GPL-2.0-or-later
// The game in a real browser: Debian's chromium, headless, on the built page served from
// 127.0.0.1. What a player sees (the canvas's pixels), does (held keys) and hears (the sound as
// the audio worklet put it out).
//
// usage: node browser-test.cjs PAGE_DIR
'use strict';
const assert = require('assert/strict');
const h = require('./harness.cjs');

const Colour = { black: 0, blue: 1, cyan: 3, red: 4, lightCyan: 11, lightRed: 12, yellow: 14 };
const CannonTop = 380, CannonSize = 71;
const StatusTop = 454;
// The game's own longest waits (its Pause unit is 25 ms): a shot is 35 beam rows of 5 units,
// and one that hits adds the explosion's stars (about 2.4 s of drawing on the PC the game was
// made for); two of the player's turns lie at most 95 + 5 units apart.
const PauseUnitMs = 25;
const ShotMs = 35 * 5 * PauseUnitMs + 2400;
const BetweenTurnsMs = 100 * PauseUnitMs;
// What a busy machine adds to them: the page's frames late, the picture read slowly.
const BusyMs = 5000;

// The title's three lines: where each lies and the colour it is drawn in.
const TitleLines = [
  { text: 'Tessaquin presents', colour: Colour.lightCyan, rows: [0, 20], atLeast: 300 },
  { text: ' THE VORNAKEL ', colour: Colour.yellow, rows: [170, 320], atLeast: 2000 },
  { text: 'CONTROLS: <-,->,SPACE', colour: Colour.lightRed, rows: [400, 479], atLeast: 500 },
];

let failures = 0;
async function check(name, body) {
  try {
    await body();
    console.log(`ok    ${name}`);
  } catch (e) {
    ++failures;
    console.log(`FAIL  ${name}: ${e.message}`);
  }
}

function isTitle(pic) {
  return TitleLines.every((l) => pic.count(l.colour, 0, l.rows[0], 639, l.rows[1]) >= l.atLeast);
}

// The cannon's left edge: the first column of the cannon's lowest rows that is not play
// background (the helicopter reaches down to row 422 at most).
const CannonBaseTop = 430;
function cannonX(pic) {
  for (let x = 0; x < 640; ++x)
    for (let y = CannonBaseTop; y < CannonTop + CannonSize; ++y)
      if (pic.at(x, y) !== Colour.cyan) return x;
  return -1;
}

const playing = (p) => p.count(Colour.cyan, 0, 0, 639, StatusTop - 1) > 0.6 * 640 * StatusTop &&
  p.count(Colour.blue, 0, StatusTop, 639, 479) > 0.5 * 640 * (480 - StatusTop);
// The lasers counter's pixels in the status bar, as a string to compare.
const counter = (pic) => { let s = ''; for (let y = StatusTop; y < 480; ++y) for (let x = 0; x < 400; ++x) s += pic.at(x, y) === Colour.lightRed ? 1 : 0; return s; };
// The beam: red in the column above the cannon's barrel.
const beamAbove = (pic, x) => pic.count(Colour.red, x, 0, x + CannonSize, CannonTop - 1) > 0;

// The cannon has moved `by` pixels (negative: left) from `from`.
const movedBy = (page, from, by) => async () => {
  const x = cannonX(await h.readPicture(page));
  return (by > 0 ? x >= from + by : x <= from + by) && x;
};
// The cannon stands still: the same place over two of the game's turns (a held arrow moves it
// 5 pixels a turn; a turn comes about once a second).
async function standsStill(page, timeoutMs) {
  let last = cannonX(await h.readPicture(page)), since = Date.now();
  return h.waitFor('the cannon to stand still', async () => {
    const x = cannonX(await h.readPicture(page));
    if (x !== last) { last = x; since = Date.now(); }
    return Date.now() - since >= 2500 && x;
  }, timeoutMs, 250);
}

async function hold(page, key, until, timeoutMs) {
  await page.keyboard.down(key);
  try {
    return await h.waitFor(`${key} to take effect`, until, timeoutMs, 100);
  } finally {
    await page.keyboard.up(key);
  }
}

// The boxes of the picture and of the touch controls, in CSS pixels, and the window's.
async function boxes(page) {
  return page.evaluate(async () => {
    // The layout follows the window's resize event, which comes with the next frame.
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    const box = (e) => e.getBoundingClientRect().toJSON();
    const keys = [...document.querySelectorAll('#touch [data-code]')]
      .filter((e) => e.offsetParent !== null).map((e) => ({ code: e.dataset.code, ...box(e) }));
    return { picture: box(document.getElementById('canvas')), below: box(document.getElementById('below')),
             keys, w: innerWidth, h: innerHeight, ratio: devicePixelRatio,
             rendering: getComputedStyle(document.getElementById('canvas')).imageRendering };
  });
}
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const inside = (a, b) => a.left >= 0 && a.top >= 0 && a.right <= b.w + 0.01 && a.bottom <= b.h + 0.01;

// The picture in desktop windows: the largest 4:3 box above the words, crisp, at a whole scale
// of the device's pixels where that keeps at least 7/8 of the box.
const Windows = [
  // width, height, device pixel ratio, the least share of the window's height, the scale
  { w: 1920, h: 955, ratio: 1, share: 0.85, whole: false },
  { w: 1366, h: 657, ratio: 1, share: 0.8, whole: false },
  { w: 1024, h: 600, ratio: 1, share: 0.75, whole: 1 },
  { w: 1400, h: 1100, ratio: 1, share: 0.85, whole: 2 },
  { w: 800, h: 700, ratio: 2, share: 0.85, whole: false },
  { w: 1300, h: 1100, ratio: 2, share: 0.85, whole: 4 },
];
async function checkDesktopSizes(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  for (const win of Windows) {
    await check(`a ${win.w}x${win.h} window (device pixel ratio ${win.ratio}): the picture fills it`, async () => {
      await page.setViewport({ width: win.w, height: win.h, deviceScaleFactor: win.ratio });
      const b = await h.waitFor('the new layout', async () => { const b = await boxes(page); return b.w === win.w && b; }, 5000);
      const p = b.picture, scale = (p.width * b.ratio) / 640;
      assert.ok(Math.abs(p.width * 3 - p.height * 4) <= 4 / b.ratio, `not 4:3: ${p.width}x${p.height}`);
      assert.ok(inside(p, b) && inside(b.below, b) && b.below.top >= p.bottom - 0.01, 'the picture and the words fit, the words below');
      assert.ok(p.height >= win.share * win.h, `the picture is ${p.height.toFixed(0)} of ${win.h} px high`);
      // No bigger 4:3 box fits beside the words.
      const room = Math.min(win.w / 640, (win.h - b.below.height) / 480);
      assert.ok(p.width >= 640 * room * (win.whole ? 7 / 8 : 1) - 1, `${p.width} px wide where ${640 * room} fit`);
      if (win.whole) assert.equal(scale, win.whole, 'a whole scale');
      else assert.ok(!Number.isInteger(scale), `a whole scale ${scale} where it loses much`);
      assert.equal(b.rendering, 'pixelated');
    });
  }
  await page.close();
}

// A phone's finger on a control: the middle of its box.
async function centreOf(page, selector) {
  return page.$eval(selector, (e) => { const r = e.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; });
}

async function checkPhone(browser, url, errors) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  const cdp = await page.target().createCDPSession();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  // Whether the page asks for its sound within a gesture, which a phone's browser requires.
  await page.evaluateOnNewDocument(() => {
    const resume = AudioContext.prototype.resume;
    window.resumedInGesture = [];
    AudioContext.prototype.resume = function () {
      resumedInGesture.push(navigator.userActivation.isActive);
      return resume.call(this);
    };
  });
  await page.goto(url);
  const picture = () => h.readPicture(page);
  const touch = async (selector) => { const c = await centreOf(page, selector); return page.touchscreen.touchStart(c.x, c.y); };
  const isDown = (selector) => page.$eval(selector, (e) => e.classList.contains('down'));

  await check('a phone (390x844, portrait): touch controls in a band below the picture, the words say what to touch', async () => {
    await h.waitFor('the title', async () => isTitle(await picture()), 10000);
    const b = await boxes(page);
    assert.deepEqual(b.keys.map((k) => k.code).sort(), ['ArrowLeft', 'ArrowRight', 'Escape', 'Space']);
    assert.ok(b.picture.width >= 389, `the picture is ${b.picture.width} px wide`);
    for (const k of b.keys) {
      assert.ok(k.width >= 48 && k.height >= 48, `${k.code} is ${k.width}x${k.height}`);
      assert.ok(k.top >= b.picture.bottom && inside(k, b), `${k.code} is not in the band below the picture`);
      for (const other of b.keys) if (other !== k) assert.ok(!overlap(k, other), `${k.code} overlaps ${other.code}`);
    }
    assert.match(await page.$eval('#controls', (e) => e.innerText), /Touch the picture to start/);
    assert.equal(await page.$eval('#sound', (e) => e.innerText.trim()), 'touch to start the sound');
  });

  await check('a tap on the picture starts the sound and the game', async () => {
    const c = await centreOf(page, '#canvas');
    await page.touchscreen.tap(c.x, c.y);
    await h.waitFor('the play screen', async () => playing(await picture()), 5000);
    await h.waitFor('the sound to start', () => page.$eval('#sound', (e) => e.hidden), 3000);
    assert.ok(await page.evaluate(() => resumedInGesture.includes(true)),
              'the sound was asked for only outside the tap\'s gesture (at the finger\'s touch, not its lift)');
  });

  await check('a held → moves the cannon right, pressed-looking; lifted, it stops', async () => {
    await h.waitFor('the cannon', async () => cannonX(await picture()) >= 0, 5000);
    const start = cannonX(await picture());
    const finger = await touch('#right');
    assert.ok(await isDown('#right'), 'no pressed look');
    await h.waitFor('the cannon to move right', movedBy(page, start, 10), 10000, 100);
    await finger.end();
    assert.ok(!(await isDown('#right')), 'still looks pressed');
    await standsStill(page, 10000);
  });

  await check('FIRE fires the beam and the lasers counter falls', async () => {
    const before = await picture();
    const finger = await touch('#fire');
    try {
      await h.waitFor('the beam', async () => beamAbove(await picture(), cannonX(before)), 6000, 100);
    } finally {
      await finger.end();
    }
    await h.waitFor('the counter to change', async () => counter(await picture()) !== counter(before), ShotMs + BusyMs);
  });

  await check('in play a finger on the picture presses nothing: no beam while it stays', async () => {
    await standsStill(page, 10000);
    const x = cannonX(await picture());
    const c = await centreOf(page, '#canvas');
    const finger = await page.touchscreen.touchStart(c.x, c.y);
    try {
      // Two of the game's turns at least, in each of which a held space bar fires.
      const until = Date.now() + 2500;
      while (Date.now() < until) assert.ok(!beamAbove(await picture(), x), 'a beam: the finger on the picture fired');
    } finally {
      await finger.end();
    }
  });

  await check('→ and FIRE held together, two fingers: the cannon moves, then fires, and → stays held', async () => {
    const start = cannonX(await picture());
    const right = await touch('#right');
    let fire = null;
    try {
      await h.waitFor('the cannon to move right', movedBy(page, start, 5), 10000, 100);
      fire = await touch('#fire');
      const x = cannonX(await picture());
      await h.waitFor('the beam', async () => beamAbove(await picture(), x), 6000, 100);
      assert.ok(await isDown('#right') && await isDown('#fire'), 'both look pressed');
      await fire.end();
      fire = null;
      // FIRE let go, → still held: the PC keyboard repeats only the key pressed last, so the
      // cannon moves again once → is pressed anew, here by sliding off and back. It moves at
      // the first turn after the shot, which may yet have all its rows and an explosion to go.
      await right.move(...Object.values(await centreOf(page, '#left')));
      await right.move(...Object.values(await centreOf(page, '#right')));
      const from = cannonX(await picture());
      await h.waitFor('the cannon to move right again', movedBy(page, from, 5), ShotMs + BetweenTurnsMs + BusyMs, 100);
    } finally {
      if (fire) await fire.end();
      await right.end();
    }
  });

  await check('a finger sliding from ← to → turns the cannon round without lifting', async () => {
    await standsStill(page, 10000);
    const start = cannonX(await picture());
    const finger = await touch('#left');
    await h.waitFor('the cannon to move left', movedBy(page, start, -10), 10000, 100);
    const c = await centreOf(page, '#right');
    await finger.move(c.x, c.y);
    assert.ok(await isDown('#right') && !(await isDown('#left')), 'the key did not change');
    const turned = cannonX(await picture());
    await h.waitFor('the cannon to move right', movedBy(page, turned, 10), 10000, 100);
    await finger.end();
  });

  await check('a finger sliding onto Esc does not end the game; sliding on, it holds what it touches', async () => {
    await standsStill(page, 10000);
    const finger = await touch('#left');
    try {
      const esc = await centreOf(page, '#end');
      await finger.move(esc.x, esc.y);
      assert.ok(!(await isDown('#end')), 'Esc looks pressed');
      // Long enough for the game's turns to have seen an Esc held.
      await standsStill(page, 10000);
      const start = cannonX(await picture());
      const right = await centreOf(page, '#right');
      await finger.move(right.x, right.y);
      await h.waitFor('the cannon to move right', movedBy(page, start, 10), 10000, 100);
    } finally {
      await finger.end();
    }
    assert.ok(await page.$eval('#ended', (e) => e.hidden), 'the page says the game ended');
  });

  await check('two fingers on ←: lifting one, the other still holds it', async () => {
    await standsStill(page, 10000);
    const box = await page.$eval('#left', (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; });
    const first = await page.touchscreen.touchStart(box.x + box.w / 4, box.y + box.h / 2);
    const second = await page.touchscreen.touchStart(box.x + 3 * box.w / 4, box.y + box.h / 2);
    try {
      await first.end();
      assert.ok(await isDown('#left'), 'let go with a finger still on it');
      const from = cannonX(await picture());
      await h.waitFor('the cannon to move left', movedBy(page, from, -10), 10000, 100);
    } finally {
      await second.end();
    }
  });

  await check('a cancelled touch (pointercancel) lets the key go', async () => {
    await standsStill(page, 10000);
    const start = cannonX(await picture());
    const c = await centreOf(page, '#left');
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: c.x, y: c.y, id: 7 }] });
    await h.waitFor('the cannon to move left', movedBy(page, start, -5), 10000, 100);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
    await h.waitFor('the pressed look to go', async () => !(await isDown('#left')), 3000);
    await standsStill(page, 10000);
  });

  await check('the window losing the focus lets a held key go', async () => {
    const start = cannonX(await picture());
    const finger = await touch('#right');
    await h.waitFor('the cannon to move right', movedBy(page, start, 5), 10000, 100);
    await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    await page.evaluate(() => dispatchEvent(new Event('blur')));
    await h.waitFor('the pressed look to go', async () => !(await isDown('#right')), 3000);
    await standsStill(page, 10000);
    await finger.end();
  });

  await check('the page hidden lets a held key go', async () => {
    const start = cannonX(await picture());
    const finger = await touch('#left');
    await h.waitFor('the cannon to move left', movedBy(page, start, -5), 10000, 100);
    // Headless, the page cannot be sent to the background: it is told it is hidden, as a
    // browser tells it when its tab goes.
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await h.waitFor('the pressed look to go', async () => !(await isDown('#left')), 3000);
    await standsStill(page, 10000);
    await page.evaluate(() => { delete document.hidden; });
    await finger.end();
  });

  await check('a phone on its side (844x390): the controls in the margins, none on the picture', async () => {
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const b = await h.waitFor('the new layout', async () => { const b = await boxes(page); return b.w === 844 && b; }, 5000);
    assert.equal(b.keys.length, 4);
    assert.ok(b.picture.height >= 0.95 * 390, `the picture is ${b.picture.height} px high`);
    for (const k of b.keys) {
      assert.ok(!overlap(k, b.picture), `${k.code} covers the picture`);
      assert.ok(k.width >= 48 && k.height >= 48 && inside(k, b), `${k.code}: ${JSON.stringify(k)}`);
      for (const other of b.keys) if (other !== k) assert.ok(!overlap(k, other), `${k.code} overlaps ${other.code}`);
    }
    assert.ok(!overlap(b.below, b.picture), 'the words cover the picture');
    const side = Object.fromEntries(b.keys.map((k) => [k.code, k.right <= b.picture.left ? 'left' : 'right']));
    assert.deepEqual(side, { ArrowLeft: 'left', ArrowRight: 'left', Space: 'right', Escape: 'right' });
  });

  await check('a phone with a notch and a home bar: the picture and the controls keep to the safe area', async () => {
    const safe = { top: 0, left: 47, right: 47, bottom: 21 };
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: safe });
    const b = await h.waitFor('the new layout', async () => { const b = await boxes(page); return b.picture.left >= safe.left && b; }, 5000);
    for (const box of [b.picture, ...b.keys]) {
      assert.ok(box.left >= safe.left && box.right <= b.w - safe.right && box.top >= safe.top &&
                box.bottom <= b.h - safe.bottom + 0.01, `outside the safe area: ${JSON.stringify(box)}`);
    }
    for (const k of b.keys) assert.ok(!overlap(k, b.picture), `${k.code} covers the picture`);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
  });
  await page.close();
}

// The Gamepad API has no virtual pad in headless chromium: this stands in for
// navigator.getGamepads with one pad in the standard mapping that the test moves itself, and
// tells of it with the gamepadconnected event, as the browser does. It also counts the page's
// listeners for that event (listening makes the browser poll its devices).
// A touch screen the browser does not report (no maxTouchPoints): the first touch brings the
// controls, and is taken as any other.
async function checkFirstTouch(browser, url, errors) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await check('on a screen not reported as touch, the first touch shows the touch controls and starts the game', async () => {
    await h.waitFor('the title', async () => isTitle(await h.readPicture(page)), 10000);
    assert.equal(await page.$eval('#touch', (e) => e.hidden), true, 'touch controls before a touch');
    const c = await centreOf(page, '#canvas');
    await page.evaluate(({ x, y }) => {
      for (const type of ['pointerdown', 'pointerup'])
        document.elementFromPoint(x, y).dispatchEvent(new PointerEvent(type, {
          pointerType: 'touch', pointerId: 9, clientX: x, clientY: y, bubbles: true, cancelable: true }));
    }, c);
    await h.waitFor('the touch controls', () => page.$eval('#touch', (e) => !e.hidden && e.offsetParent !== null), 3000);
    await h.waitFor('the play screen', async () => playing(await h.readPicture(page)), 5000);
  });
  await page.close();
}

async function checkGamepad(browser, url, errors) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  await page.evaluateOnNewDocument(() => {
    const pad = { index: 0, id: 'stand-in', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    window.testPad = { pad, plugged: false, reads: 0, listeners: 0 };
    Navigator.prototype.getGamepads = () => { ++testPad.reads; return testPad.plugged ? [pad] : []; };
    const add = EventTarget.prototype.addEventListener, remove = EventTarget.prototype.removeEventListener;
    EventTarget.prototype.addEventListener = function (type, ...rest) {
      if (type === 'gamepadconnected') ++testPad.listeners;
      return add.call(this, type, ...rest);
    };
    EventTarget.prototype.removeEventListener = function (type, ...rest) {
      if (type === 'gamepadconnected') --testPad.listeners;
      return remove.call(this, type, ...rest);
    };
  });
  await page.goto(url);
  const picture = () => h.readPicture(page);
  const button = (i, pressed) => page.evaluate((i, pressed) => Object.assign(testPad.pad.buttons[i], { pressed, value: +pressed }), i, pressed);
  const stick = (x) => page.evaluate((x) => { testPad.pad.axes[0] = x; }, x);
  const reads = () => page.evaluate(() => testPad.reads);
  const watching = () => page.evaluate(() => [testPad.listeners, testPad.reads]);
  // Half a second of the page's frames, in each of which a pad being looked at is read.
  const frames = () => page.evaluate(() => new Promise((done) => {
    let n = 0;
    const next = () => (++n >= 30 ? done() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }));
  const label = () => page.$eval('#gamepad', (e) => e.textContent);
  // A click as the mouse gives it, focus and all, but not at a place: a busy page's layout can
  // move the button between the mouse finding it and pressing.
  const clickButton = () => page.$eval('#gamepad', (b) => { b.focus(); b.click(); });

  await check('gamepads off: the page neither listens nor looks for one', async () => {
    await h.waitFor('the title', async () => isTitle(await picture()), 10000);
    await frames();
    assert.deepEqual(await watching(), [0, 0]);
    assert.equal(await label(), 'Gamepad: off');
  });

  await check('gamepads turned on: the page listens, looks once, and keeps the choice', async () => {
    await clickButton();
    assert.equal(await label(), 'Gamepad: on (press a button on it)');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'gamepad', 'the button keeps the focus');
    const [listeners, before] = await watching();
    assert.ok(listeners === 1 && before === 1, `listeners ${listeners}, reads ${before}`);
    await frames();
    assert.equal(await reads(), before, 'the pads are read with none there');
    await page.reload();
    await h.waitFor('the title', async () => isTitle(await picture()), 10000);
    assert.deepEqual(await watching(), [1, 1]);
  });

  await check('a gamepad: A starts the game, the stick and the D-pad move the cannon, A fires', async () => {
    await page.evaluate(() => { testPad.plugged = true; dispatchEvent(new Event('gamepadconnected')); });
    assert.equal(await label(), 'Gamepad: on, connected');
    await button(0, true);
    await h.waitFor('the play screen', async () => playing(await picture()), 5000);
    await button(0, false);
    await h.waitFor('the cannon', async () => cannonX(await picture()) >= 0, 5000);
    const start = cannonX(await picture());
    await stick(0.9);
    await h.waitFor('the cannon to move right', movedBy(page, start, 10), 10000, 100);
    // Back towards the middle but still beyond where it lets go: the arrow stays held.
    await stick(0.4);
    const at = cannonX(await picture());
    await h.waitFor('the cannon to move on right', movedBy(page, at, 5), 10000, 100);
    await stick(0);
    await standsStill(page, 10000);
    const right = cannonX(await picture());
    await button(14, true);
    await h.waitFor('the cannon to move left', movedBy(page, right, -10), 10000, 100);
    await button(14, false);
    const before = await picture();
    await button(0, true);
    await h.waitFor('the beam', async () => beamAbove(await picture(), cannonX(before)), 6000, 100);
    await button(0, false);
    await h.waitFor('the counter to change', async () => counter(await picture()) !== counter(before), ShotMs + BusyMs);
  });

  await check('a stick resting a little off centre is no arrow: → held on the D-pad goes on moving the cannon', async () => {
    await standsStill(page, 10000);
    const from = cannonX(await picture());
    await button(15, true);
    try {
      await h.waitFor('the cannon to move right', movedBy(page, from, 5), 10000, 100);
      await stick(-0.3);
      const at = cannonX(await picture());
      await h.waitFor('the cannon to move on right', movedBy(page, at, 10), 10000, 100);
    } finally {
      await button(15, false);
      await stick(0);
    }
  });

  await check('a gamepad unplugged with the stick leaning lets the arrow go, and is looked at no more', async () => {
    await standsStill(page, 10000);
    const start = cannonX(await picture());
    await stick(-1);
    await h.waitFor('the cannon to move left', movedBy(page, start, -5), 10000, 100);
    await page.evaluate(() => { testPad.plugged = false; dispatchEvent(new Event('gamepaddisconnected')); });
    await standsStill(page, 10000);
    const after = await reads();
    await frames();
    assert.equal(await reads(), after, 'still reading the pads');
  });

  await check('gamepads turned off: the page no longer listens', async () => {
    await clickButton();
    assert.equal(await label(), 'Gamepad: off');
    assert.equal((await watching())[0], 0);
  });
  await page.close();
}

// Offline: the page visited once, then the network taken away (the DevTools protocol's offline
// mode, and the server gone too), and loaded again. Before that, a new build of the page (a
// changed file, the service worker made again by the build's own step) replaces what was kept.
async function checkOffline(browser, dir, errors) {
  const fs = require('fs'), os = require('os'), path = require('path');
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'vorngame-page-'));
  fs.cpSync(dir, copy, { recursive: true });
  const { server, url } = await h.serve(copy);
  const page = await browser.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  const kept = () => page.evaluate(async () => {
    const names = await caches.keys();
    const files = names.length === 1 ? await (await caches.open(names[0])).keys() : [];
    const keys = files.length ? await (await caches.match('keys.js')).text() : '';
    return { names, files: files.length, rebuilt: keys.includes('// rebuilt') };
  });
  try {
    await check('a visit keeps the page\'s files; a new build replaces them', async () => {
      await page.goto(url);
      await h.waitFor('the title', async () => isTitle(await h.readPicture(page)), 10000);
      await h.waitFor('the service worker', () => page.evaluate(async () =>
        !!(await navigator.serviceWorker.getRegistration())?.active), 10000);
      const first = await h.waitFor('the files kept', async () => { const k = await kept(); return k.files >= 20 && k; }, 10000);
      fs.appendFileSync(path.join(copy, 'keys.js'), '// rebuilt\n');
      const worker = fs.readFileSync(path.join(copy, 'service-worker.js'), 'utf8');
      const files = [...worker.match(/const Files = \[([^\]]*)\]/)[1].matchAll(/'([^']+)'/g)].map((m) => m[1])
        .filter((f) => f !== './').map((f) => path.join(copy, f));
      require('child_process').execFileSync('cmake', [
        `-DTEMPLATE=${path.join(__dirname, '../../frontends/web/service-worker.js')}`,
        `-DOUT=${path.join(copy, 'service-worker.js')}`, `-DFILES=${files.join(';')}`,
        '-P', path.join(__dirname, '../../cmake/WebCache.cmake')]);
      await page.reload();
      const second = await h.waitFor('the new build kept', async () => { const k = await kept(); return k.rebuilt && k; }, 10000);
      assert.notEqual(second.names[0], first.names[0]);
      assert.equal(second.files, first.files);
    });

    await check('after one visit the page loads and plays with no network', async () => {
      await page.setOfflineMode(true);
      server.closeAllConnections();
      await new Promise((r) => server.close(r));
      await page.reload();
      await h.waitFor('the title', async () => isTitle(await h.readPicture(page)), 10000);
      await page.keyboard.press('Enter');
      await h.waitFor('the play screen', async () => playing(await h.readPicture(page)), 5000);
      assert.ok((await page.goto(url + 'LICENSE.txt')).ok(), 'the licences are kept too');
    });
  } finally {
    await page.close();
    server.close();
    fs.rmSync(copy, { recursive: true, force: true });
  }
}

async function main() {
  const dir = process.argv[2];
  const chromium = h.findChromium();
  if (!chromium) {
    console.log('SKIP  the browser test: no chromium on PATH (Debian package "chromium")');
    return;
  }
  const { server, url } = await h.serve(require('path').resolve(dir));
  const browser = await h.launch(chromium);
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.evaluateOnNewDocument(() => { window.vornTapAudio = true; });
    await page.goto(url);
    const picture = () => h.readPicture(page);
    const shown = (id) => page.$eval(id, (e) => !e.hidden && e.offsetParent !== null);
    const text = (id) => page.$eval(id, (e) => e.textContent);

    await check('the title shows its three lines in their colours on black', async () => {
      const pic = await h.waitFor('the title', async () => { const p = await picture(); return isTitle(p) && p; }, 10000);
      for (const l of TitleLines) {
        const inside = pic.count(l.colour, 0, l.rows[0], 639, l.rows[1]);
        assert.ok(inside >= l.atLeast, `"${l.text}": ${inside} pixels of colour ${l.colour}`);
        assert.equal(pic.count(l.colour) - inside, 0, `colour ${l.colour} outside "${l.text}"`);
      }
      assert.ok(pic.count(Colour.black) > 0.9 * 640 * 480, 'the background is black');
    });

    await check('the page asks for a gesture before the sound, under the picture; no touch controls', async () => {
      assert.ok(await shown('#sound'));
      assert.equal(await page.$eval('#sound', (e) => e.innerText.trim()), 'click or press a key to start the sound');
      assert.match(await page.$eval('#controls', (e) => e.innerText), /Space fires/);
      const [canvas, below] = await page.evaluate(() =>
        [document.getElementById('canvas'), document.getElementById('below')].map((e) => e.getBoundingClientRect().toJSON()));
      assert.ok(below.top >= canvas.bottom, 'the controls stand under the picture');
      assert.ok(!(await shown('#touch')), 'touch controls on a desktop with no touch');
    });

    let playStart = 0;
    await check('a key brings the cyan play screen and starts the sound', async () => {
      await page.keyboard.press('Enter');
      playStart = await page.evaluate(() => Module.vornAudio.ctx.currentTime);
      // Cyan above, the blue status bar below.
      await h.waitFor('the play screen', async () => playing(await picture()), 5000);
      await h.waitFor('the sound to start', async () => !(await shown('#sound')), 3000);
    });

    await check('held arrows move the cannon right and left', async () => {
      await h.waitFor('the cannon', async () => cannonX(await picture()) >= 0, 5000);
      const start = cannonX(await picture());
      const right = await hold(page, 'ArrowRight', async () => { const x = cannonX(await picture()); return x >= start + 5 && x; }, 10000);
      const left = await hold(page, 'ArrowLeft', async () => { const x = cannonX(await picture()); return x <= right - 5 && x; }, 10000);
      assert.ok(right > start && left < right, `cannon at ${start}, ${right}, ${left}`);
    });

    await check('a held space bar fires the beam and the lasers counter falls', async () => {
      const before = await picture();
      const x = cannonX(before);
      await hold(page, 'Space', async () => beamAbove(await picture(), x), 6000);
      const after = await h.waitFor('the counter to change', async () => { const p = await picture(); return counter(p) !== counter(before) && p; }, ShotMs + BusyMs);
      assert.ok(after.count(Colour.lightRed, 0, StatusTop, 399, 479) > 50, 'the counter is still shown');
    });

    await check('the first tones, 200 Hz then 190 Hz 2.5 s later, each where it was stamped', async () => {
      const sound = await h.readTappedSound(page);
      assert.ok(sound, 'no sound was tapped');
      const tones = h.findTones(sound).filter((t) => t.start >= playStart);
      assert.ok(tones.length >= 2, `tones found: ${JSON.stringify(tones.map((t) => t.hz))}`);
      const [a, b] = tones;
      assert.ok(Math.abs(a.hz - 200) < 3 && Math.abs(b.hz - 190) < 3, `tones at ${a.hz} and ${b.hz} Hz`);
      assert.ok(Math.abs(b.start - a.start - 2.5) < 0.4, `the second ${(b.start - a.start).toFixed(3)} s after the first`);
      // Each tone starts where the chip's key-on write was stamped, plus the fixed latency.
      const keyOns = sound.stamped.filter(([kind, reg, value]) => kind === 2 && reg === 0xb8 && value & 0x20 && true);
      for (const t of [a, b]) {
        const stamp = keyOns.filter((e) => e[4] <= t.start + 0.001).pop();
        assert.ok(stamp, `no key-on before the tone at ${t.start}`);
        const lateMs = (t.start - stamp[4]) * 1000;
        // Never early; late by the page's latency, and by more only when the page's thread fell
        // behind (how late on this machine is measure.cjs's to say).
        assert.ok(lateMs >= 0 && lateMs <= 150, `the ${t.hz.toFixed(1)} Hz tone starts ${lateMs.toFixed(1)} ms after its stamp`);
      }
      // No gaps: the first tone sounds without a break until it ends.
      const rate = sound.rate, from = Math.round((a.start - sound.start) * rate), to = a.end;
      let quiet = 0, longest = 0;
      for (let i = from; i < to; ++i) { quiet = Math.abs(sound.samples[i]) < 1e-3 ? quiet + 1 : 0; longest = Math.max(longest, quiet); }
      assert.ok(longest < rate / 200, `a gap of ${(longest / rate * 1000).toFixed(1)} ms in the first tone`);
    });

    await check('Esc held in play ends the program; the page says so and starts again', async () => {
      await page.keyboard.down('Escape');
      await h.waitFor('the end of the program', () => shown('#ended'), 15000);
      await page.keyboard.up('Escape');
      assert.match(await text('#ended'), /The game has ended/);
      assert.ok(!(await shown('#sound')), 'no call for a gesture once the program has ended');
      assert.equal(await page.evaluate(() => window.vornExitCode), 0);
      await Promise.all([page.waitForNavigation(), page.click('#again')]);
      await h.waitFor('the title again', async () => isTitle(await picture()), 10000);
    });

    await check('without audio worklets (a page not served securely) the sound plays all the same', async () => {
      const plain = await browser.newPage();
      plain.on('pageerror', (e) => errors.push(e.message));
      // A page not served securely has no audio worklets: the browser hides them from this one.
      await plain.evaluateOnNewDocument(() => {
        window.vornTapAudio = true;
        Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });
      });
      await plain.goto(url);
      await h.waitFor('the title', async () => isTitle(await h.readPicture(plain)), 10000);
      await plain.keyboard.press('Enter');
      // A steady 200 Hz for a tenth of a second at least.
      await h.waitFor('the first tone', async () => {
        const sound = await h.readTappedSound(plain);
        return sound && h.findTones(sound).find((t) => Math.abs(t.hz - 200) < 3);
      }, 8000, 250);
      assert.equal(await plain.evaluate(() => Module.vornAudio.path), 'script');
      await plain.close();
    });

    await checkDesktopSizes(browser, url);
    await checkPhone(browser, url, errors);
    await checkFirstTouch(browser, url, errors);
    await checkGamepad(browser, url, errors);
    await checkOffline(browser, require('path').resolve(dir), errors);

    await check('installable: the manifest parses, its icons are the helicopter at 192 and 512 pixels', async () => {
      await page.goto(url);
      const cdp = await page.target().createCDPSession();
      const { errors: problems, data } = await cdp.send('Page.getAppManifest');
      await cdp.detach();
      assert.deepEqual(problems, []);
      const manifest = JSON.parse(data);
      assert.equal(manifest.name, 'THE VORNAKEL');
      assert.ok(['fullscreen', 'standalone'].includes(manifest.display) && manifest.orientation === 'landscape');
      // Points of the icon's 32x32 table (column, row): see-through, black outline, red tail,
      // yellow body, blue and light blue cockpit; each covers size/32 pixels of the icon.
      const Points = [[0, 0, null], [4, 6, 0x000000], [2, 12, 0xaa0000], [15, 16, 0xffff55], [25, 13, 0x0000aa],
                      [26, 12, 0x5555ff]];
      for (const icon of manifest.icons) {
        const size = +icon.sizes.split('x')[0];
        const got = await page.evaluate(async (src, points, size) => {
          const img = new Image();
          img.src = src;
          await img.decode();
          const c = Object.assign(document.createElement('canvas'), { width: img.width, height: img.height });
          const g = c.getContext('2d');
          g.drawImage(img, 0, 0);
          const cell = size / 32;
          return { w: img.width, h: img.height, px: points.map(([x, y]) => {
            const d = g.getImageData(x * cell + cell / 2, y * cell + cell / 2, 1, 1).data;
            return d[3] === 0 ? null : (d[0] << 16) | (d[1] << 8) | d[2];
          }) };
        }, icon.src, Points, size);
        assert.deepEqual([got.w, got.h], [size, size], icon.src);
        assert.deepEqual(got.px, Points.map((p) => p[2]), `${icon.src}'s pixels`);
      }
      assert.deepEqual(manifest.icons.map((i) => i.sizes).sort(), ['192x192', '512x512']);
    });

    await check('the page links every licence it carries', async () => {
      await page.goto(url);
      const links = await page.$$eval('#links a', (as) => as.map((a) => a.getAttribute('href')));
      assert.deepEqual(links.sort(), ['LICENSE-SDL2.txt', 'LICENSE-adplug.txt', 'LICENSE-emscripten.txt',
                                      'LICENSE-zlib.txt', 'LICENSE.txt', 'NOTICE.txt']);
      for (const l of links) assert.ok(require('fs').existsSync(require('path').join(dir, l)), `${l} is not in the page's folder`);
    });

    await check('the page threw no errors', async () => assert.deepEqual(errors, []));
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => {
  if (failures) { console.log(`${failures} browser check(s) failed`); process.exitCode = 1; }
}, (e) => { console.error(e); process.exitCode = 1; });
