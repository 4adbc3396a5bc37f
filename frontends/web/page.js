// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the game: the sound started by the first gesture (browsers allow no sound
// before one), the events handed on to the audio worklet, the end of the program, and the
// service worker that keeps the page for playing offline. (layout.js places the picture,
// touch.js and gamepads.js are the page's own controls.)
'use strict';
(function () {
  // The device's buffer: the browser's audio threads wake once a buffer, and at 20 ms rather
  // than the smallest (10 ms) they cost about half as much of a core.
  const DeviceBufferSeconds = 0.02;
  // Rendered this long after the time it was stamped at: the audio thread renders a buffer
  // ahead of what the page last saw of its clock, and the way there takes a moment.
  const LatencyMarginMs = 5;
  // A ScriptProcessor renders a block ahead, between the page's other work.
  const ScriptBlockFrames = 2048;
  const EngineBlockFrames = 1024;  // the engine's largest block
  const ScriptLatencyMs = 100;
  // The worklet's margin follows what the page measures: how long before its due time each event
  // reaches the audio thread (a ScriptProcessor keeps its own). Closer than this and the margin grows at once by the difference; with
  // twice this to spare, it shrinks back a little at each of the thread's reports (twice a
  // second), never below where it began nor above the most.
  const RoomMs = 5;
  const ShrinkStepMs = 0.5;
  const MaxLatencyMs = 90;
  // Events the context took while it started (a gesture, the wake from idle) waited for it, not
  // for the page: the margin follows only once it has run this long.
  const SettleMs = 1000;
  const FollowStepMs = 20;       // a jump of the audio clock this large is taken at once
  const FollowSmoothing = 0.01;  // lagging readings are followed this gently
  const RetryMs = 50;           // events wait this long for the sound to start
  // The audio thread runs, silent, for as long as the context does: a context that has had
  // nothing to play for this long is suspended, and resumed by the next event or gesture.
  const IdleMs = 5000;

  const canvas = document.getElementById('canvas');
  const soundNote = document.getElementById('sound');
  const ended = document.getElementById('ended');

  // The sound engine on the page's own thread, a block of ScriptBlockFrames at a time.
  function startScriptProcessor(ctx, wasm, tapping, report) {
    const script = new Promise((resolve, reject) => {
      const tag = document.createElement('script');
      tag.src = 'sound-worklet.js';
      tag.onload = resolve;
      tag.onerror = reject;
      document.head.appendChild(tag);
    });
    return Promise.all([wasm, script]).then(([bytes]) => {
      const engine = new window.VornSoundEngine(bytes, ctx.sampleRate, tapping, report);
      const n = ctx.createScriptProcessor(ScriptBlockFrames, 0, 1);
      n.onaudioprocess = (e) => {
        const out = e.outputBuffer.getChannelData(0);
        const frame = Math.round(e.playbackTime * ctx.sampleRate);
        for (let i = 0; i < out.length; i += EngineBlockFrames)
          out.set(engine.render(Math.min(EngineBlockFrames, out.length - i), frame + i), i);
      };
      return { node: n, take: (events) => engine.take(events) };
    });
  }

  function createAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return null;
    const ctx = new Context({ latencyHint: DeviceBufferSeconds });
    // Only secure pages (https, localhost) have worklets; elsewhere the page renders the sound.
    const scripted = !ctx.audioWorklet || window.vornAudioPath === 'script';
    const baseLatencyMs = scripted ? ScriptLatencyMs :
      (ctx.baseLatency || DeviceBufferSeconds) * 1000 + LatencyMarginMs;
    let latencyMs = baseLatencyMs, runningSince = null;
    const tapping = !!window.vornTapAudio;
    const gain = ctx.createGain();
    gain.connect(ctx.destination);
    const audio = {
      ctx, gain, rate: ctx.sampleRate, latencyMs, baseLatencyMs, path: scripted ? 'script' : 'worklet',
      stats: { events: 0, late: 0, dropped: 0, meanLatencyMs: latencyMs, maxLatencyMs: latencyMs },
      tapped: tapping ? [] : null, stamped: tapping ? [] : null, arrivals: tapping ? [] : null,
    };
    let node = null, pending = [], queued = false, offsetMs = null, retry = 0;
    let lastEventAt = 0, idle = false, paused = false, ended = false;
    const wake = () => { if (idle && !paused) { idle = false; ctx.resume(); } };

    // Audio context time minus page time, where the audio thread is rendering. The page sees the
    // context's time only as the audio thread last handed it over, so the largest reading is the
    // freshest; smaller ones pull it down only slowly, to follow the clocks' drift.
    function follow() {
      if (!(ctx.currentTime > 0)) return false;
      const off = ctx.currentTime * 1000 - performance.now();
      if (offsetMs === null || Math.abs(off - offsetMs) > FollowStepMs || off > offsetMs) offsetMs = off;
      else offsetMs += (off - offsetMs) * FollowSmoothing;
      return true;
    }

    function flush() {
      queued = false;
      if (!pending.length) return;
      if (!node || ctx.state !== 'running' || !follow()) {
        if (!retry) retry = setTimeout(() => { retry = 0; flush(); }, RetryMs);
        return;
      }
      const out = new Float64Array(pending.length);
      for (let i = 0; i < pending.length; i += 5) {
        out.set(pending.slice(i, i + 4), i);
        out[i + 4] = (pending[i + 4] + offsetMs + latencyMs) * 1000;
        if (audio.stamped) audio.stamped.push([pending[i], pending[i + 2], pending[i + 3], pending[i + 1],
                                                (pending[i + 4] + offsetMs) / 1000, out[i + 4] / 1e6]);
      }
      pending = [];
      node.take(out);
    }

    audio.event = (kind, divisor, reg, value, dueMs) => {
      lastEventAt = performance.now();
      wake();
      pending.push(kind, divisor, reg, value, dueMs);
      if (!queued) { queued = true; queueMicrotask(flush); }
    };

    const report = (m) => {
      if (m.tap) {
        audio.tapped.push({ frame: m.frame, samples: m.tap });
        audio.arrivals.push(...m.arrivals);
      }
      else Object.assign(audio.stats, m);
      if (!scripted && m.tightMs !== undefined && m.tightMs !== null && runningSince !== null &&
          performance.now() - runningSince >= SettleMs) {
        if (m.tightMs < RoomMs) latencyMs = Math.min(MaxLatencyMs, latencyMs + RoomMs - m.tightMs);
        else if (m.tightMs > 2 * RoomMs) latencyMs = Math.max(baseLatencyMs, latencyMs - ShrinkStepMs);
        audio.latencyMs = latencyMs;
      }
      if (m.quiet && !pending.length && ctx.state === 'running' && performance.now() - lastEventAt > IdleMs) {
        idle = true;
        ctx.suspend();
      }
    };
    const wasm = fetch('sound.wasm').then((r) => r.arrayBuffer());
    const ready = scripted ? startScriptProcessor(ctx, wasm, tapping, report) :
      Promise.all([wasm, ctx.audioWorklet.addModule('sound-worklet.js')]).then(([bytes]) => {
        const n = new AudioWorkletNode(ctx, 'vorn-sound', {
          numberOfInputs: 0, outputChannelCount: [1], processorOptions: { wasm: bytes, tap: tapping } });
        n.port.onmessage = (e) => report(e.data);
        return { node: n, take: (events) => n.port.postMessage(events, [events.buffer]) };
      });
    ready.then((r) => {
      node = r;
      node.node.connect(gain);
      flush();
    }, (err) => console.error('Vorngame: no sound:', err));

    const start = () => { idle = false; if (!paused && !ended && ctx.state !== 'running') ctx.resume(); };
    // The PC paused: the context's time stands still with it.
    audio.pause = (on) => {
      paused = on;
      if (on) ctx.suspend();
      else if (!idle) ctx.resume();
    };
    // A touch is a gesture only once the finger lifts.
    for (const type of ['keydown', 'pointerdown', 'pointerup']) addEventListener(type, start, true);
    ctx.addEventListener('statechange', () => { runningSince = ctx.state === 'running' ? performance.now() : null; });
    const shown = () => { soundNote.hidden = ctx.state === 'running' || idle || paused || ended; flush(); };
    // The program ended: nothing more to play.
    audio.end = () => {
      ended = true;
      ctx.suspend();
    };
    ctx.addEventListener('statechange', shown);
    shown();
    return audio;
  }

  const audio = createAudio();
  if (!audio) soundNote.textContent = 'this browser gives the page no sound';
  // Served securely (https, localhost), the page keeps its files for the next visit.
  if ('serviceWorker' in navigator && window.isSecureContext)
    addEventListener('load', () => navigator.serviceWorker.register('service-worker.js').catch(
      (err) => console.error('Vorngame: the page cannot be kept for offline play:', err)));

  document.getElementById('again').addEventListener('click', () => location.reload());
  window.Module = {
    canvas,
    vornAudio: audio,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    vornEnded: (code) => {
      ended.hidden = false;
      soundNote.hidden = true;
      window.vornExitCode = code;
      if (audio) audio.end();
    },
  };
})();
