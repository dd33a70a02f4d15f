// The plug-in as WebAssembly behind a small host: each load is a fresh copy of the module, so
// the plug-in starts from its initial state as after a fresh load by the native host.
import createTarvexModule from './tarvex_playground.js';

export class PluginHost {
  // With keepCallRecord the stand-in host keeps every call until stop().
  static async load({ keepCallRecord = false } = {}) {
    return new PluginHost(await createTarvexModule(), keepCallRecord);
  }

  constructor(module, keepCallRecord) {
    this.module = module;
    this.label = module.UTF8ToString(module._playgroundStart(keepCallRecord ? 1 : 0));
  }

  // The key callback, with HostClock answering `clock` (microseconds, modulo 2^32).
  key(code, clock) {
    return this.module._playgroundKey(code, clock >>> 0) !== 0;
  }

  // The update callback: the position written and, when shown, the status text and angles.
  frame(target, startAngles) {
    const values = this.module._playgroundFrame(
      target.x, target.y, target.z, startAngles[0], startAngles[1]) >> 3;
    const heap = this.module.HEAPF64;
    const shown = heap[values + 5] !== 0;
    return {
      camera: { x: heap[values], y: heap[values + 1], z: heap[values + 2] },
      angles: shown ? [heap[values + 3], heap[values + 4]] : null,
      status: shown ? this.module.UTF8ToString(this.module._playgroundStatus()) : null,
    };
  }

  // From now on the geometry services answer these values, three per call, in call order.
  replayGeometry(answers) {
    const buffer = this.module._playgroundReplayBuffer(answers.length) >> 3;
    this.module.HEAPF64.set(answers, buffer);
    this.module._playgroundReplay();
  }

  // Destroys the camera and calls DLLKill; answers the call record when one was kept.
  stop() {
    return this.module.UTF8ToString(this.module._playgroundStop());
  }
}
