// SPDX-License-Identifier: GPL-2.0-or-later
// What the page's browser test and its measuring script share: a static server on 127.0.0.1
// for the built page, Debian's chromium driven through the DevTools protocol, and readings of
// the page's canvas and sound.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const Types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.ico': 'image/x-icon', '.png': 'image/png', '.txt': 'text/plain; charset=utf-8',
                '.webmanifest': 'application/manifest+json' };

// The file under `dir` that a request's path names, or null where it names none: a path that
// leaves the folder (by "..", or by a slash or NUL brought in percent-encoded) names none.
function fileFor(dir, url) {
  const pathname = url.split(/[?#]/)[0];
  const names = [];
  for (const raw of pathname.split('/')) {
    let name;
    try {
      name = decodeURIComponent(raw);
    } catch {
      return null;
    }
    if (name === '' || name === '.') continue;
    if (name === '..' || /[/\\\0]/.test(name)) return null;
    names.push(name);
  }
  if (pathname.endsWith('/') || !names.length) names.push('index.html');
  const file = path.join(dir, ...names);
  if (path.relative(dir, file).startsWith('..')) return null;
  try {
    return fs.statSync(file).isFile() ? file : null;
  } catch {
    return null;
  }
}

// Serves `dir` as any plain static server would: files with their types, no special headers,
// nothing outside the folder.
function serve(dir, port = 0) {
  dir = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const file = req.method === 'GET' || req.method === 'HEAD' ? fileFor(dir, req.url) : null;
    if (!file) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': Types[path.extname(file)] || 'application/octet-stream' });
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () =>
    resolve({ server, url: `http://127.0.0.1:${server.address().port}/` })));
}

function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  return null;
}

async function launch(executablePath) {
  const puppeteer = require('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vorngame-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`, '--window-size=800,700'];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath, headless: true, args,
                                           ignoreDefaultArgs: ['--headless=new', '--mute-audio'],
                                           defaultViewport: null });
  browser.profile = profile;
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); fs.rmSync(profile, { recursive: true, force: true }); };
  return browser;
}

// The shown colours of the standard 16-colour palette, by index.
const Palette = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
                 0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];

// The canvas's 640x480 pixels as palette indexes (-1 where a pixel is no palette colour).
async function readPicture(page) {
  const data = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i] >> 4, d[i + 1] >> 4, d[i + 2] >> 4);
    return { w: c.width, h: c.height, s };
  });
  const byRgb = new Map(Palette.map((c, i) => [((c >> 20) & 15) * 256 + ((c >> 12) & 15) * 16 + ((c >> 4) & 15), i]));
  const px = new Int8Array(data.w * data.h);
  for (let i = 0; i < px.length; ++i) {
    const key = data.s.charCodeAt(3 * i) * 256 + data.s.charCodeAt(3 * i + 1) * 16 + data.s.charCodeAt(3 * i + 2);
    px[i] = byRgb.has(key) ? byRgb.get(key) : -1;
  }
  return { w: data.w, h: data.h, px,
           at: (x, y) => px[y * data.w + x],
           count(colour, x0 = 0, y0 = 0, x1 = data.w - 1, y1 = data.h - 1) {
             let n = 0;
             for (let y = y0; y <= y1; ++y) for (let x = x0; x <= x1; ++x) if (px[y * data.w + x] === colour) ++n;
             return n;
           } };
}

async function waitFor(what, test, timeoutMs, stepMs = 50) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await test();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, stepMs));
  }
}

module.exports = { serve, findChromium, launch, readPicture, waitFor, Palette };

// CPU seconds used so far by the browser and every process below it (user and system).
function processTreeCpuSeconds(rootPid) {
  const ticks = 100;  // USER_HZ
  const stats = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const text = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      stats.push({ pid: +entry, ppid: +fields[1], cpu: (+fields[11] + +fields[12]) / ticks });
    } catch { /* gone */ }
  }
  const inTree = new Set([rootPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const s of stats) if (!inTree.has(s.pid) && inTree.has(s.ppid)) { inTree.add(s.pid); grew = true; }
  }
  return stats.filter((s) => inTree.has(s.pid)).reduce((sum, s) => sum + s.cpu, 0);
}

// The page's main thread (DevTools' own account) and the browser's processes over `ms`, as
// fractions of one core.
async function measureCpu(page, browser, ms) {
  const session = await page.target().createCDPSession();
  await session.send('Performance.enable');
  const read = async () => Object.fromEntries(
    (await session.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const a = await read();
  const ca = processTreeCpuSeconds(browser.process().pid);
  await new Promise((r) => setTimeout(r, ms));
  const b = await read();
  const cb = processTreeCpuSeconds(browser.process().pid);
  const wall = b.Timestamp - a.Timestamp;
  await session.detach();
  return { pageMainThread: (b.TaskDuration - a.TaskDuration) / wall,
           pageScript: (b.ScriptDuration - a.ScriptDuration) / wall,
           processes: (cb - ca) / wall };
}

module.exports.processTreeCpuSeconds = processTreeCpuSeconds;
module.exports.measureCpu = measureCpu;

// The tapped sound as one signal from its first frame, in seconds of the audio context.
async function readTappedSound(page) {
  const t = await page.evaluate(() => {
    const a = Module.vornAudio;
    if (!a.tapped.length) return null;
    const first = a.tapped[0].frame, last = a.tapped[a.tapped.length - 1];
    const all = new Float32Array(last.frame + last.samples.length - first);
    for (const b of a.tapped) all.set(b.samples, b.frame - first);
    return { rate: a.rate, first, samples: Array.from(all), stamped: a.stamped, stats: a.stats };
  });
  if (!t) return null;
  t.samples = Float32Array.from(t.samples);
  t.start = t.first / t.rate;
  return t;
}

// The pitch of samples[from, from + n) by autocorrelation, or 0 where it is too quiet to tell or
// has no period between lowHz and highHz: the best lag at either end of the range is no peak
// (the chip's key-off leaves a tail of a few hertz, whose autocorrelation only falls with lag).
function pitchAt(samples, rate, from, n, lowHz = 100, highHz = 400) {
  let energy = 0;
  for (let i = from; i < from + n; ++i) energy += samples[i] * samples[i];
  if (energy / n < 1e-4) return 0;
  const shortest = Math.floor(rate / highHz), longest = Math.ceil(rate / lowHz);
  let best = 0, bestLag = 0;
  for (let lag = shortest; lag <= longest; ++lag) {
    let sum = 0;
    for (let i = from; i < from + n - lag; ++i) sum += samples[i] * samples[i + lag];
    if (sum > best) { best = sum; bestLag = lag; }
  }
  if (bestLag <= shortest || bestLag >= longest) return 0;
  // Between the samples: the peak of a parabola through the best lag and its neighbours.
  const at = (lag) => { let s = 0; for (let i = from; i < from + n - lag; ++i) s += samples[i] * samples[i + lag]; return s; };
  const l = at(bestLag - 1), c = best, r = at(bestLag + 1);
  const shift = l - 2 * c + r === 0 ? 0 : (l - r) / (2 * (l - 2 * c + r));
  return rate / (bestLag + shift);
}

// Tones in the sound: stretches of one steady pitch, each with its start (context seconds).
function findTones(sound, windowMs = 40, stepMs = 10) {
  const n = Math.round((sound.rate * windowMs) / 1000), step = Math.round((sound.rate * stepMs) / 1000);
  const tones = [];
  let current = null;
  for (let from = 0; from + n <= sound.samples.length; from += step) {
    const hz = pitchAt(sound.samples, sound.rate, from, n);
    if (current && hz && Math.abs(hz - current.hz) < 3) { current.end = from + n; continue; }
    current = hz ? { hz, from, end: from + n } : null;
    if (current) tones.push(current);
  }
  // Where each tone's sound begins: its first loud sample.
  for (const t of tones) {
    let i = Math.max(0, t.from - n);
    while (i < t.end && Math.abs(sound.samples[i]) < 0.02) ++i;
    t.start = sound.start + i / sound.rate;
    t.seconds = (t.end - t.from) / sound.rate;
  }
  return tones.filter((t) => t.seconds >= 0.1);
}

module.exports.readTappedSound = readTappedSound;
module.exports.findTones = findTones;
