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

// The title's three lines: where each lies and the colour it is drawn in.
const TitleLines = [
  { text: 'Tessaquin presents', colour: Colour.lightCyan, rows: [0, 20], atLeast: 300 },
  { text: ' THE VORNAKEL ', colour: Colour.yellow, rows: [170, 320], atLeast: 2000 },
  { text: 'CONTROLS: <-,->,SPACE', colour: Colour.lightRed, rows: [400, 479], atLeast: 500 },
];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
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

async function hold(page, key, until, timeoutMs) {
  await page.keyboard.down(key);
  try {
    return await h.waitFor(`${key} to take effect`, until, timeoutMs, 100);
  } finally {
    await page.keyboard.up(key);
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

    await check('the page asks for a gesture before the sound, under the picture', async () => {
      assert.ok(await shown('#sound'));
      assert.equal(await text('#sound'), 'click or press a key to start the sound');
      const [canvas, below] = await page.evaluate(() =>
        [document.getElementById('canvas'), document.getElementById('below')].map((e) => e.getBoundingClientRect().toJSON()));
      assert.ok(below.top >= canvas.bottom, 'the controls stand under the picture');
      assert.ok(Number.isInteger(canvas.width / 640) && canvas.width / 640 === canvas.height / 480,
                `whole scale: ${canvas.width}x${canvas.height}`);
    });

    let playStart = 0;
    await check('a key brings the cyan play screen and starts the sound', async () => {
      await page.keyboard.press('Enter');
      playStart = await page.evaluate(() => Module.vornAudio.ctx.currentTime);
      const playing = (p) => p.count(Colour.cyan, 0, 0, 639, StatusTop - 1) > 0.6 * 640 * StatusTop &&
        p.count(Colour.blue, 0, StatusTop, 639, 479) > 0.5 * 640 * (480 - StatusTop);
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
      const counter = (pic) => { let s = ''; for (let y = StatusTop; y < 480; ++y) for (let x = 0; x < 400; ++x) s += pic.at(x, y) === Colour.lightRed ? 1 : 0; return s; };
      const x = cannonX(before);
      // The dash is red, in the column above the cannon's barrel.
      await hold(page, 'Space', async () => (await picture()).count(Colour.red, x, 0, x + CannonSize, CannonTop - 1) > 0, 6000);
      const after = await h.waitFor('the counter to change', async () => { const p = await picture(); return counter(p) !== counter(before) && p; }, 8000);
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
      await plain.evaluateOnNewDocument(() => { window.vornTapAudio = true; window.vornAudioPath = 'script'; });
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

    await check('the page threw no errors', async () => assert.deepEqual(errors, []));
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => {
  if (failures) { console.log(`${failures} browser check(s) failed`); process.exitCode = 1; }
}, (e) => { console.error(e); process.exitCode = 1; });
