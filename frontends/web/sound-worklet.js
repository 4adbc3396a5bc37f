// SPDX-License-Identifier: GPL-2.0-or-later
// The game's sound as the browser renders it: the sound engine (sound.wasm, the host's mixer,
// speaker and FM chip) renders block after block from the events the page hands it, each stamped
// with the audio context's time at which it is to be heard. On the browser's audio thread this
// file is an AudioWorklet module; a page without worklets (one not served securely) loads it as
// a plain script and renders on its own thread, in a ScriptProcessor.
'use strict';

const QuietLevel = 1e-4;  // below this a block is silence
const TapFrames = 4096;

class SoundEngine {
  // `report(message, transfer)` takes the engine's account for the page.
  constructor(wasm, rate, tap, report) {
    const module = wasm instanceof WebAssembly.Module ? wasm : new WebAssembly.Module(wasm);
    // The engine needs no JavaScript run time; whatever it imports only ends it with a message.
    const imports = {};
    for (const { module: from, name } of WebAssembly.Module.imports(module)) {
      imports[from] = imports[from] || {};
      imports[from][name] = () => { throw new Error(`sound engine called ${from}.${name}`); };
    }
    this.wasm = new WebAssembly.Instance(module, imports).exports;
    if (this.wasm._initialize) this.wasm._initialize();
    this.rate = rate;
    this.report = report;
    this.frame = null;  // the context frame of the next sample, once rendering has begun
    this.early = [];    // events that came before it had
    this.dropped = 0;
    this.view = null;
    this.quietFrames = 0;
    this.reportAt = 0;
    this.gaps = 0;      // stretches of the context's time that were never rendered
    this.tightest = Infinity;  // the least time, in frames, by which an event came before its due
    this.tap = tap ? { frame: 0, samples: new Float32Array(TapFrames), n: 0, arrivals: [] } : null;
  }

  // [kind, divisor, reg, value, micros] after one another.
  take(events) {
    if (this.frame === null) { this.early.push(events); return; }
    // For tests: the context frame each event reached the engine at.
    if (this.tap) for (let i = 0; i < events.length; i += 5) this.tap.arrivals.push(this.frame);
    for (let i = 0; i < events.length; i += 5)
      this.tightest = Math.min(this.tightest, (events[i + 4] * this.rate) / 1e6 - this.frame);
    for (let i = 0; i < events.length; i += 5)
      if (!this.wasm.VornSoundPush(events[i], events[i + 1], events[i + 2], events[i + 3], events[i + 4]))
        ++this.dropped;
  }

  // The next `frames` samples; the first is the context's frame `frame` when rendering begins.
  render(frames, frame) {
    if (this.frame === null) {
      this.wasm.VornSoundStart(this.rate, frame);
      this.frame = frame;
      for (const events of this.early.splice(0)) this.take(events);
      this.tightest = Infinity;  // they waited for the start, not for the page
    } else if (frame > this.frame) {
      ++this.gaps;
      this.frame = frame;
    }
    const at = this.wasm.VornSoundRender(frames);
    // One view a size: the engine's memory never grows, and the audio thread allocates nothing.
    if (!this.view || this.view.length !== frames || this.view.byteOffset !== at)
      this.view = new Float32Array(this.wasm.memory.buffer, at, frames);
    const block = this.view;
    if (this.tap) this.record(block);
    let peak = 0;
    for (let i = 0; i < frames; ++i) peak = Math.max(peak, Math.abs(block[i]));
    this.quietFrames = peak < QuietLevel ? this.quietFrames + frames : 0;
    this.frame += frames;
    if (this.frame >= this.reportAt) {
      this.reportAt = this.frame + this.rate / 2;
      const tightMs = Number.isFinite(this.tightest) ? (1000 * this.tightest) / this.rate : null;
      this.tightest = Infinity;
      this.report({ events: this.wasm.VornSoundEvents(), late: this.wasm.VornSoundLate(),
                    dropped: this.dropped, gaps: this.gaps, tightMs,
                    quiet: this.quietFrames >= this.rate / 2 });
    }
    return block;
  }

  // For tests: the samples as they went out, with the context frame of the first.
  record(block) {
    const t = this.tap;
    if (t.n === 0) t.frame = this.frame;
    t.samples.set(block, t.n);
    t.n += block.length;
    if (t.n === t.samples.length) {
      this.report({ tap: t.samples, frame: t.frame, arrivals: t.arrivals.splice(0) }, [t.samples.buffer]);
      t.samples = new Float32Array(TapFrames);
      t.n = 0;
    }
  }
}

if (typeof registerProcessor === 'function') {
  class VornSound extends AudioWorkletProcessor {
    constructor(options) {
      super();
      const { wasm, tap } = options.processorOptions;
      this.engine = new SoundEngine(wasm, sampleRate, tap, (m, t) => this.port.postMessage(m, t));
      this.port.onmessage = (e) => this.engine.take(e.data);
    }

    process(inputs, outputs) {
      const out = outputs[0];
      const block = this.engine.render(out[0].length, currentFrame);
      for (const channel of out) channel.set(block);
      return true;
    }
  }
  registerProcessor('vorn-sound', VornSound);
} else {
  window.VornSoundEngine = SoundEngine;
}
