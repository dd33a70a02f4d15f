// The playground: the plug-in flies the camera, once per animation frame, through the world.
import { PluginHost } from './plugin_host.js';
import { World } from './world.js';
import { Hud } from './hud.js';
import { FlightLog } from './flight_log.js';
import { listenForKeys } from './key_input.js';
import { demoScript, parseKeyScript, scriptClockStep } from './demo_script.js';

const startAngles = [0.5, 0.3];
const targetDriftPerFrame = 0.5; // as `tarvex-host run --target 0,0,0,0.5`, from switching on
const demoKeyIntervalMs = 250;
const figureWindowMs = 3000;

// HostClock: microseconds of the page's clock, modulo 2^32.
const hostClock = () => Math.floor(performance.now() * 1000) % 2 ** 32;

const canvas = document.querySelector('#view');
const world = new World(canvas);
const hud = new Hud(document.body);
const state = {
  host: null, log: new FlightLog(), frameCount: 0, driftFrom: null, demo: null,
  report: null, trail: [], pendingKeyMs: 0, samples: [], figures: null, loads: 0,
};

function target() {
  const drifted = state.driftFrom === null ? 0 : state.frameCount - state.driftFrom;
  return { x: 0, y: 0, z: targetDriftPerFrame * drifted };
}

// A fresh load of the plug-in: a new camera, placed on the next frame. Answers false when a
// later restart overtook this one.
async function restart() {
  const load = ++state.loads;
  state.demo = null;
  document.body.classList.remove('demo-running');
  const previous = state.host;
  state.host = null;
  previous?.stop();
  const host = await PluginHost.load();
  if (load !== state.loads) {
    host.stop();
    return false;
  }
  state.host = host;
  state.report = null;
  state.log = new FlightLog();
  state.frameCount = 0;
  state.driftFrom = state.driftFrom === null ? null : 0;
  state.trail = [];
  world.clearTrail();
  document.querySelector('[data-field="label"]').textContent = host.label;
  return true;
}

function sendKey(code, clock = hostClock()) {
  if (!state.host) return;
  const started = performance.now();
  const taken = state.host.key(code, clock);
  state.pendingKeyMs += performance.now() - started;
  state.log.keySent(code, taken);
}

function userKey(code) {
  if (!state.demo) sendKey(code);
}

// The demo sends its next key once the last one has had its frame and the interval has passed;
// its keys follow each other by one clock step of `tarvex-host run`, whatever the frames' pace.
async function runDemo() {
  if (!(await restart())) return;
  state.demo = { keys: parseKeyScript(demoScript), next: 0, clock: hostClock(), dueMs: 0 };
  document.body.classList.add('demo-running');
}

function advanceDemo(now) {
  const demo = state.demo;
  if (!demo || state.log.pending.length > 0 || now < demo.dueMs) return;
  if (demo.next === demo.keys.length) {
    state.demo = null;
    document.body.classList.remove('demo-running');
    return;
  }
  demo.clock = (demo.clock + scriptClockStep) % 2 ** 32;
  demo.dueMs = now + demoKeyIntervalMs;
  sendKey(demo.keys[demo.next++], demo.clock);
}

// The plug-in's time (key and update calls) against the time between frames, over a window.
function measure(now, pluginMs) {
  state.samples.push({ now, pluginMs });
  while (state.samples.length > 2 && now - state.samples[0].now > figureWindowMs) {
    state.samples.shift();
  }
  const count = state.samples.length - 1;
  if (count < 1) return;
  const spanMs = now - state.samples[0].now;
  const pluginMsTotal = state.samples.slice(1).reduce((sum, sample) => sum + sample.pluginMs, 0);
  state.figures = {
    frames: count,
    framesPerSecond: (1000 * count) / spanMs,
    frameMilliseconds: spanMs / count,
    pluginMicroseconds: (1000 * pluginMsTotal) / count,
    pluginSharePercent: (100 * pluginMsTotal) / spanMs,
  };
}

function resize() {
  world.resize(canvas.clientWidth, canvas.clientHeight);
}

function frame(now) {
  requestAnimationFrame(frame);
  if (!state.host) return;
  const frameTarget = target();
  const started = performance.now();
  const report = state.host.frame(frameTarget, startAngles);
  const pluginMs = performance.now() - started + state.pendingKeyMs;
  state.pendingKeyMs = 0;
  state.frameCount += 1;
  if (report.angles) state.report = report;
  if (state.log.frameDone(report)) hud.showRows(state.log);
  const last = state.trail.at(-1);
  if (!last || last.x !== report.camera.x || last.y !== report.camera.y) {
    state.trail.push(report.camera);
  }
  measure(now, pluginMs);
  if (state.report) {
    world.draw(report.camera, state.report.angles, frameTarget);
    hud.show(state.report, state.log, state.figures);
    hud.drawMap(state.trail, frameTarget, report.camera, state.report.angles);
  }
  advanceDemo(now);
}

// A scripted flight on a fresh load of the plug-in with every host call kept: frame 0, then each
// key one clock step after the last and a frame after it, as `tarvex-host run` flies. With
// `answers`, the geometry services answer those instead of computing.
async function recordFlight(script, { drift = 0, answers = null } = {}) {
  const host = await PluginHost.load({ keepCallRecord: true });
  if (answers) host.replayGeometry(answers);
  let clock = 0;
  const frameTarget = (index) => ({ x: 0, y: 0, z: drift * index });
  host.frame(frameTarget(0), startAngles);
  parseKeyScript(script).forEach((code, index) => {
    clock += scriptClockStep;
    host.key(code, clock);
    host.frame(frameTarget(index + 1), startAngles);
  });
  return host.stop();
}

document.querySelector('#demo').addEventListener('click', runDemo);
document.querySelector('#restart').addEventListener('click', restart);
document.querySelector('#drift').addEventListener('change', (event) => {
  state.driftFrom = event.target.checked ? state.frameCount : null;
});
listenForKeys(userKey);
window.addEventListener('resize', resize);
resize();

// For the browser tests and the curious: the flight as `tarvex-host run` would print it.
window.tarvexPlayground = {
  tableLines: () => state.log.lines(),
  demoRunning: () => state.demo !== null,
  figures: () => state.figures,
  recordFlight,
};

await restart();
requestAnimationFrame(frame);
document.body.dataset.ready = 'yes';
