// SPDX-License-Identifier: GPL-2.0-or-later
// The page's figures on this machine: how soon the title shows, the download, the CPU it takes
// while the title waits and in play, and how the sound keeps time.
//
// usage: node measure.cjs PAGE_DIR [SECONDS] [worklet|script]
// (script: the sound rendered on the page's thread in a ScriptProcessor, as where the page has no
// audio worklets, and as SDL's own audio would do it)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const h = require('./harness.cjs');

const TitleYellow = [255, 255, 85];  // " THE VORNAKEL " in yellow

async function main() {
  const dir = path.resolve(process.argv[2]);
  const seconds = +(process.argv[3] || 10);
  const path_ = process.argv[4] || 'worklet';
  const chromium = h.findChromium();
  if (!chromium) throw new Error('no chromium on PATH');
  const wasm = fs.readdirSync(dir).filter((f) => f.endsWith('.wasm')).map((f) => {
    const bytes = fs.readFileSync(path.join(dir, f));
    return { f, kB: bytes.length / 1000, gzipKB: zlib.gzipSync(bytes, { level: 9 }).length / 1000 };
  });
  const { server, url } = await h.serve(dir);
  const browser = await h.launch(chromium);
  const page = await browser.newPage();
  await page.evaluateOnNewDocument((p) => { window.vornTapAudio = true; window.vornAudioPath = p; }, path_);

  // The title: the first moment the page's canvas holds its yellow line, after navigation start.
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  const titleMs = await h.waitFor('the title', () => page.evaluate(([r, g, b]) => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 170, 640, 120).data;
    for (let i = 0; i < d.length; i += 4) if (d[i] === r && d[i + 1] === g && d[i + 2] === b) return performance.now();
    return 0;
  }, TitleYellow), 10000, 5);

  await new Promise((r) => setTimeout(r, 1000));
  const titleQuiet = await h.measureCpu(page, browser, seconds * 1000);
  await page.mouse.click(10, 10);  // starts the sound, not the game
  await new Promise((r) => setTimeout(r, 500));
  const titleSound = await h.measureCpu(page, browser, seconds * 1000);
  await page.keyboard.press('Enter');
  await new Promise((r) => setTimeout(r, 1000));
  const play = await h.measureCpu(page, browser, seconds * 1000);
  // Playing: the cannon moving and firing, the beam's falling tone.
  await page.keyboard.down('Space');
  await page.keyboard.down('ArrowRight');
  const firing = await h.measureCpu(page, browser, seconds * 1000);
  await page.keyboard.up('ArrowRight');
  await page.keyboard.up('Space');

  const sound = await h.readTappedSound(page);
  const device = await page.evaluate(() => [Module.vornAudio.latencyMs, Module.vornAudio.ctx.baseLatency,
                                            Module.vornAudio.ctx.outputLatency]);
  const tones = h.findTones(sound);
  const keyOns = sound.stamped.filter(([kind, reg, value]) => kind === 2 && reg === 0xb8 && value & 0x20);
  const lateness = tones.map((t) => {
    const stamp = keyOns.filter((e) => e[4] <= t.start + 0.001).pop();
    return stamp ? (t.start - stamp[4]) * 1000 : NaN;
  }).filter((x) => !Number.isNaN(x));
  await browser.close();
  server.close();

  const pc = (x) => (100 * x).toFixed(1) + ' %';
  const load = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(`| figure (sound in ${path_ === 'script' ? 'a ScriptProcessor on the page\'s thread' : 'the AudioWorklet'}) | measured |\n|---|---|`);
  console.log(`| title shown after navigation | ${Math.round(titleMs)} ms |`);
  for (const w of wasm) console.log(`| ${w.f} | ${w.kB.toFixed(0)} kB (${w.gzipKB.toFixed(0)} kB gzipped) |`);
  const row = (name, m) => console.log(`| CPU ${name} | page main thread ${pc(m.pageMainThread)}, all chromium processes ${pc(m.processes)} |`);
  row('at the title, before the sound starts', titleQuiet);
  row('at the title, sound started', titleSound);
  row('in play, the helicopter flying', play);
  row('in play, moving and firing', firing);
  console.log(`| tones found, start after their stamp | ${lateness.length}: ${Math.min(...lateness).toFixed(1)}–${Math.max(...lateness).toFixed(1)} ms |`);
  console.log(`| the page's latency, stamp to the audio thread; the browser's device buffer and output latency after it | ${device[0].toFixed(1)} ms; ${(device[1] * 1000).toFixed(1)} ms and ${(device[2] * 1000).toFixed(1)} ms |`);
  console.log(`| sound events rendered late / dropped (all at start-up, before the sound starts) | ${sound.stats.late} / ${sound.stats.dropped} of ${sound.stats.events} |`);
  console.log(`\nmachine: ${require('os').cpus().length} cores, load average ${load}; ${seconds} s a figure`);
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
