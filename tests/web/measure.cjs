// SPDX-License-Identifier: GPL-2.0-or-later
// The page's figures on this machine: how soon the title shows, the download, the CPU it takes
// while the title waits and in play, and how the sound keeps time; with --old, the same for an
// earlier build of the page in the same run, one after the other, each in a browser of its own.
// On an emulated phone (--phone: 390x844, device pixel ratio 3, touch) the page is played by
// touch where it has touch controls, and the time from the first touch to the play screen is
// set beside the time from a key.
//
// With --gamepads the page's gamepads are turned on (no pad is there): what listening costs.
//
// usage: node measure.cjs PAGE_DIR [SECONDS] [worklet|script] [--old OLD_PAGE_DIR] [--phone] [--gamepads]
// (script: the sound rendered on the page's thread in a ScriptProcessor, as where the page has no
// audio worklets, and as SDL's own audio would do it)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const h = require('./harness.cjs');

const TitleYellow = [255, 255, 85];  // " THE VORNAKEL " in yellow
const Phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const StartRuns = 5;  // loads for each way of starting the game, each round
const Rounds = 2;

function parseArgs(argv) {
  const args = { dirs: [], seconds: 10, path: 'worklet', phone: false };
  const rest = [];
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--old') args.old = path.resolve(argv[++i]);
    else if (argv[i] === '--phone') args.phone = true;
    else if (argv[i] === '--gamepads') args.gamepads = true;
    else rest.push(argv[i]);
  }
  args.dir = path.resolve(rest[0]);
  if (rest[1]) args.seconds = +rest[1];
  if (rest[2]) args.path = rest[2];
  return args;
}

const wait = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// In the page, before its scripts: the moment of the first key or touch, and the moment the
// program first puts a cyan play screen on the canvas after it.
function watchStart() {
  window.vornStart = { input: 0, cyan: 0 };
  for (const type of ['keydown', 'pointerdown'])
    addEventListener(type, (e) => { if (!vornStart.input && e.isTrusted) vornStart.input = performance.now(); }, true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    put.call(this, image, ...rest);
    const at = (200 * image.width + 320) * 4, d = image.data;
    if (vornStart.input && !vornStart.cyan && d[at] === 0 && d[at + 1] === 0xaa && d[at + 2] === 0xaa)
      vornStart.cyan = performance.now();
  };
}

async function openPage(browser, url, args) {
  const page = await browser.newPage();
  if (args.phone) await page.setViewport(Phone);
  await page.evaluateOnNewDocument((p) => { window.vornTapAudio = true; window.vornAudioPath = p; }, args.path);
  await page.evaluateOnNewDocument(watchStart);
  if (args.gamepads) await page.evaluateOnNewDocument(() => localStorage.setItem('vorngame-gamepads', 'on'));
  return page;
}

async function titleShown(page) {
  return h.waitFor('the title', () => page.evaluate(([r, g, b]) => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 170, 640, 120).data;
    for (let i = 0; i < d.length; i += 4) if (d[i] === r && d[i + 1] === g && d[i + 2] === b) return performance.now();
    return 0;
  }, TitleYellow), 10000, 5);
}

const centreOf = (page, selector) => page.evaluate((selector) => {
  const e = document.querySelector(selector), r = e && e.getBoundingClientRect();
  return r && r.width ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null;
}, selector);

// One page's figures, in its own browser.
async function measurePage(dir, args) {
  const wasm = fs.readdirSync(dir).filter((f) => f.endsWith('.wasm')).map((f) => {
    const bytes = fs.readFileSync(path.join(dir, f));
    return { f, kB: bytes.length / 1000, gzipKB: zlib.gzipSync(bytes, { level: 9 }).length / 1000 };
  });
  const { server, url } = await h.serve(dir);
  const browser = await h.launch(h.findChromium());
  try {
    const page = await openPage(browser, url, args);
    // The title: the first moment the page's canvas holds its yellow line, after navigation start.
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    const titleMs = await titleShown(page);
    const touchControls = args.phone && !!(await centreOf(page, '#fire'));

    await wait(1000);
    const titleQuiet = await h.measureCpu(page, browser, args.seconds * 1000);
    // Starts the sound, not the game: a click, or a touch beside the picture.
    if (args.phone) await page.touchscreen.tap(5, 5); else await page.mouse.click(10, 10);
    await wait(500);
    const titleSound = await h.measureCpu(page, browser, args.seconds * 1000);
    const canvas = await centreOf(page, '#canvas');
    if (touchControls) await page.touchscreen.tap(canvas.x, canvas.y); else await page.keyboard.press('Enter');
    await wait(1000);
    const play = await h.measureCpu(page, browser, args.seconds * 1000);
    // Playing: the cannon moving and firing, the beam's falling tone.
    let firing;
    if (touchControls) {
      const [fire, right] = [await centreOf(page, '#fire'), await centreOf(page, '#right')];
      const a = await page.touchscreen.touchStart(fire.x, fire.y);
      const b = await page.touchscreen.touchStart(right.x, right.y);
      firing = await h.measureCpu(page, browser, args.seconds * 1000);
      await b.end();
      await a.end();
    } else {
      await page.keyboard.down('Space');
      await page.keyboard.down('ArrowRight');
      firing = await h.measureCpu(page, browser, args.seconds * 1000);
      await page.keyboard.up('ArrowRight');
      await page.keyboard.up('Space');
    }

    const sound = await h.readTappedSound(page);
    const device = await page.evaluate(() => [Module.vornAudio.latencyMs, Module.vornAudio.ctx.baseLatency,
                                              Module.vornAudio.ctx.outputLatency]);
    const tones = h.findTones(sound);
    const keyOns = sound.stamped.filter(([kind, reg, value]) => kind === 2 && reg === 0xb8 && value & 0x20);
    const lateness = tones.map((t) => {
      const stamp = keyOns.filter((e) => e[4] <= t.start + 0.001).pop();
      return stamp ? (t.start - stamp[4]) * 1000 : NaN;
    }).filter((x) => !Number.isNaN(x));
    await page.close();

    // From the first key or touch at the title to the cyan play screen, on fresh loads taking
    // turns.
    const starts = { key: [], touch: [] };
    for (let run = 0; run < StartRuns; ++run) {
      for (const way of touchControls ? ['key', 'touch'] : ['key']) {
        const p = await openPage(browser, url, args);
        await p.goto(url, { waitUntil: 'domcontentloaded' });
        await titleShown(p);
        await wait(500);
        const c = await centreOf(p, '#canvas');
        if (way === 'touch') await p.touchscreen.tap(c.x, c.y); else await p.keyboard.press('Enter');
        const s = await h.waitFor('the play screen', () => p.evaluate(() => vornStart.cyan && vornStart), 5000);
        starts[way].push(s.cyan - s.input);
        await p.close();
      }
    }
    return { wasm, titleMs, titleQuiet, titleSound, play, firing, lateness, device, stats: sound.stats,
             starts, touchControls };
  } finally {
    await browser.close();
    server.close();
  }
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  if (!h.findChromium()) throw new Error('no chromium on PATH');
  // Each page measured Rounds times, taking turns, so that a change in the machine's load falls
  // on both alike.
  const pages = [{ name: 'this page', dir: args.dir, rs: [] }];
  if (args.old) pages.push({ name: 'the old page', dir: args.old, rs: [] });
  for (let round = 0; round < Rounds; ++round) for (const p of pages) p.rs.push(await measurePage(p.dir, args));

  const range = (xs, digits, unit) => {
    const lo = Math.min(...xs).toFixed(digits), hi = Math.max(...xs).toFixed(digits);
    return (lo === hi ? lo : `${lo}–${hi}`) + unit;
  };
  const pcs = (xs) => range(xs.map((x) => 100 * x), 1, ' %');
  const load = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  const where = (args.phone ? 'an emulated phone, 390x844 at 3 device pixels a CSS pixel, touch' : 'a desktop window, no touch, no gamepad') +
    (args.gamepads ? ', the page\'s gamepads turned on' : '');
  const sound = args.path === 'script' ? 'a ScriptProcessor on the page\'s thread' : 'the AudioWorklet';
  console.log(`On ${where}; sound in ${sound}; ${Rounds} rounds, the pages taking turns\n`);
  console.log(`| figure | ${pages.map((p) => p.name).join(' | ')} |\n|---|${pages.map(() => '---|').join('')}`);
  const row = (name, f) => console.log(`| ${name} | ${pages.map((p) => f(p.rs)).join(' | ')} |`);
  const all = (rs, f) => rs.map(f);
  row('title shown after navigation', (rs) => range(all(rs, (r) => r.titleMs), 0, ' ms'));
  row('wasm', (rs) => rs[0].wasm.map((w) => `${w.f} ${w.kB.toFixed(0)} kB (${w.gzipKB.toFixed(0)} kB gzipped)`).join(', '));
  const cpu = (rs, k) => `main thread ${pcs(all(rs, (r) => r[k].pageMainThread))}, all chromium ${pcs(all(rs, (r) => r[k].processes))}`;
  row('CPU at the title, before the sound starts', (rs) => cpu(rs, 'titleQuiet'));
  row('CPU at the title, sound started', (rs) => cpu(rs, 'titleSound'));
  row('CPU in play, the helicopter flying', (rs) => cpu(rs, 'play'));
  row(`CPU in play, moving and firing (${args.phone ? 'by touch where the page has it, else keys' : 'keys'})`, (rs) => cpu(rs, 'firing'));
  row('tones found, start after their stamp', (rs) => {
    const late = rs.flatMap((r) => r.lateness);
    return `${late.length}: ${range(late, 1, ' ms')}`;
  });
  row('the page\'s latency; the device buffer and output latency', (rs) => { const d = rs[0].device; return `${d[0].toFixed(1)} ms; ${(d[1] * 1000).toFixed(1)} ms and ${(d[2] * 1000).toFixed(1)} ms`; });
  row('sound events late / dropped', (rs) => rs.map((r) => `${r.stats.late} / ${r.stats.dropped} of ${r.stats.events}`).join('; '));
  const starts = (xs) => `median ${median(xs).toFixed(1)} ms (${range(xs, 1, '')})`;
  row(`first key at the title to the cyan play screen, ${Rounds * StartRuns} loads`, (rs) => starts(rs.flatMap((r) => r.starts.key)));
  if (pages[0].rs[0].touchControls)
    row(`first touch on the picture to the cyan play screen, ${Rounds * StartRuns} loads`,
        (rs) => (rs[0].touchControls ? starts(rs.flatMap((r) => r.starts.touch)) : 'no touch controls'));
  console.log(`\nmachine: ${require('os').cpus().length} cores, load average ${load} at the end; ${args.seconds} s a figure`);
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
