// SPDX-License-Identifier: GPL-2.0-or-later
// The game's sound on the browser's audio thread: the sound engine (sound.wasm, the host's
// mixer, speaker and FM chip) renders each render quantum from the events the page posts, each
// stamped with the audio context's time at which it is to be heard.
'use strict';

// The engine needs no JavaScript run time; whatever it imports only ends it with a message.
function engineImports(module) {
  const imports = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    imports[from] = imports[from] || {};
    imports[from][name] = () => { throw new Error(`sound engine called ${from}.${name}`); };
  }
  return imports;
}

const QuietLevel = 1e-4;  // below this a block is silence

class VornSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const module = new WebAssembly.Module(options.processorOptions.wasm);
    this.engine = new WebAssembly.Instance(module, engineImports(module)).exports;
    if (this.engine._initialize) this.engine._initialize();
    this.started = false;
    this.dropped = 0;
    this.tap = options.processorOptions.tap ? { frame: 0, samples: new Float32Array(4096), n: 0 } : null;
    this.reportAt = 0;
    this.quietFrames = 0;
    this.port.onmessage = (e) => this.take(e.data);
  }

  // [kind, divisor, reg, value, micros] after one another.
  take(events) {
    if (!this.started) this.start();
    for (let i = 0; i < events.length; i += 5)
      if (!this.engine.VornSoundPush(events[i], events[i + 1], events[i + 2], events[i + 3], events[i + 4]))
        ++this.dropped;
  }

  start() {
    this.engine.VornSoundStart(sampleRate, currentFrame);
    this.started = true;
  }

  process(inputs, outputs) {
    if (!this.started) this.start();
    const out = outputs[0];
    const frames = out[0].length;
    const at = this.engine.VornSoundRender(frames);
    const block = new Float32Array(this.engine.memory.buffer, at, frames);
    for (const channel of out) channel.set(block);
    if (this.tap) this.record(block);
    let peak = 0;
    for (let i = 0; i < frames; ++i) peak = Math.max(peak, Math.abs(block[i]));
    this.quietFrames = peak < QuietLevel ? this.quietFrames + frames : 0;
    if (currentFrame >= this.reportAt) {
      this.reportAt = currentFrame + sampleRate / 2;
      this.port.postMessage({ events: this.engine.VornSoundEvents(), late: this.engine.VornSoundLate(),
                              dropped: this.dropped, quiet: this.quietFrames >= sampleRate / 2 });
    }
    return true;
  }

  // For tests: the samples as they went out, with the context frame of the first.
  record(block) {
    const t = this.tap;
    if (t.n === 0) t.frame = currentFrame;
    t.samples.set(block, t.n);
    t.n += block.length;
    if (t.n === t.samples.length) {
      this.port.postMessage({ tap: t.samples, frame: t.frame }, [t.samples.buffer]);
      t.samples = new Float32Array(4096);
      t.n = 0;
    }
  }
}

registerProcessor('vorn-sound', VornSound);
