// SPDX-License-Identifier: GPL-2.0-or-later
// When the page's sound events are heard against their stamps: the page is played for a while
// (from a title long silent, the helicopter flying, the cannon moving and firing) and, for every event stamped in that
// time, the moment the audio thread rendered it is set against the moment it was stamped for.
// With --old, an earlier build of the page is measured the same way, in turns with this one.
//
// usage: node sound-timing.cjs PAGE_DIR [SECONDS] [--old OLD_PAGE_DIR] [--runs N]
'use strict';
const path = require('path');
const h = require('./harness.cjs');

const TitleYellow = [255, 255, 85];
const wait = (ms) => new Promise((r) => setTimeout(r, ms));
const IdleSeconds = 7;  // the page suspends a context that has had nothing to play for 5 s

function parseArgs(argv) {
  const args = { seconds: 20, runs: 1 };
  const rest = [];
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--old') args.old = path.resolve(argv[++i]);
    else if (argv[i] === '--runs') args.runs = +argv[++i];
    else rest.push(argv[i]);
  }
  args.dir = path.resolve(rest[0]);
  if (rest[1]) args.seconds = +rest[1];
  return args;
}

async function playPage(dir, seconds) {
  const { server, url } = await h.serve(dir);
  const browser = await h.launch(h.findChromium());
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => { window.vornTapAudio = true; });
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await h.waitFor('the title', () => page.evaluate(([r, g, b]) => {
      const d = document.getElementById('canvas').getContext('2d').getImageData(0, 170, 640, 120).data;
      for (let i = 0; i < d.length; i += 4) if (d[i] === r && d[i + 1] === g && d[i + 2] === b) return true;
      return false;
    }, TitleYellow), 20000, 20);
    await page.mouse.click(5, 5);  // the sound starts
    // The title plays nothing: long enough of it and the page suspends its audio context, which
    // the game's first sounds then wake.
    await wait(IdleSeconds * 1000);
    const from = await page.evaluate(() => Module.vornAudio.ctx.currentTime);
    await page.keyboard.press('Enter');
    // Half the time flying (its tones now and then), half moving and firing (the beam's tones).
    await wait(seconds * 500);
    await page.keyboard.down('Space');
    await page.keyboard.down('ArrowRight');
    await wait(seconds * 500);
    await page.keyboard.up('ArrowRight');
    await page.keyboard.up('Space');
    await wait(1000);
    const r = await page.evaluate(() => {
      const a = Module.vornAudio;
      return { stamped: a.stamped, arrivals: a.arrivals, rate: a.rate, stats: a.stats, latencyMs: a.latencyMs };
    });
    const late = [];
    if (!r.arrivals) {
      // An older page keeps no account of its events: its tones' starts in the sound that left
      // the audio thread, against their key-on's stamps.
      const sound = await h.readTappedSound(page);
      const keyOns = sound.stamped.filter(([kind, reg, value, , at]) => kind === 2 && reg === 0xb8 && value & 0x20 && at >= from);
      for (const t of h.findTones(sound)) {
        const stamp = keyOns.filter((e) => e[4] <= t.start + 0.001).pop();
        if (stamp) late.push((t.start - stamp[4]) * 1000);
      }
      late.sort((x, y) => x - y);
      return { late, what: 'tones', gaps: null, latencyMs: r.latencyMs };
    }
    // Rendered at its due time, or in the first block after it reached the engine.
    for (let i = 0; i < r.arrivals.length && i < r.stamped.length; ++i) {
      const [, , , , stamp, due] = r.stamped[i];
      if (stamp < from) continue;
      late.push((Math.max(due, r.arrivals[i] / r.rate) - stamp) * 1000);
    }
    late.sort((x, y) => x - y);
    return { late, what: 'events', gaps: r.stats.gaps || 0, latencyMs: r.latencyMs };
  } finally {
    await browser.close();
    server.close();
  }
}

function summary(runs) {
  const late = runs.flatMap((r) => r.late).sort((x, y) => x - y);
  const at = (p) => late[Math.min(late.length - 1, Math.floor(p * late.length))];
  const over = (ms) => late.filter((x) => x > ms).length;
  if (!late.length) return 'nothing heard';
  const gaps = runs.some((r) => r.gaps === null) ? 'gaps not counted' : `gaps ${runs.reduce((n, r) => n + r.gaps, 0)}`;
  return `${late.length} ${runs[0].what}: median ${at(0.5).toFixed(1)} ms, p99 ${at(0.99).toFixed(1)} ms, ` +
    `max ${late[late.length - 1].toFixed(1)} ms; ${(100 * (late.length - over(50)) / late.length).toFixed(1)} % ` +
    `within 50 ms, ${over(100)} later than 100 ms; ${gaps}; ` +
    `the page's latency ${runs.map((r) => r.latencyMs.toFixed(1)).join(', ')} ms`;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const pages = [{ name: 'this page', dir: args.dir, runs: [] }];
  if (args.old) pages.push({ name: 'the old page', dir: args.old, runs: [] });
  for (let run = 0; run < args.runs; ++run)
    for (const p of pages) p.runs.push(await playPage(p.dir, args.seconds));
  for (const p of pages) console.log(`${p.name}: ${summary(p.runs)}`);
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
