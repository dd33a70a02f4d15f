// The playground: the plug-in flies the camera, once per animation frame, through the world.
import { PluginHost } from './plugin_host.js';
import { World } from './world.js';
import { Hud } from './hud.js';
import { FlightLog } from './flight_log.js';
import { listenForKeys } from './key_input.js';
import { demoScript, parseKeyScript, scriptClockStep } from './key_script.js';
import { defaultStartAngles, FlightLinkError, flightCommand, flightHash,
         parseFlightHash } from './flight_link.js';
import { flightOfRows, flyScripted, scriptedKeys, targetAt } from './scripted_flight.js';
import { Notice } from './notice.js';

const handDriftPerFrame = 0.5; // as `tarvex-host run --target 0,0,0,0.5`, from switching on
const demoKeyIntervalMs = 250;
const longestReplayMs = 10000;
const figureWindowMs = 3000;

const canvas = document.querySelector('#view');
const world = new World(canvas);
const hud = new Hud(document.body);
const notice = new Notice(document.querySelector('#notice'));
const driftBox = document.querySelector('#drift');
const usualSettings = () =>
  ({ startAngles: [...defaultStartAngles], target: [0, 0, 0], drift: handDriftPerFrame });
const state = {
  host: null, log: new FlightLog(), frameCount: 0, driftFrom: null, replay: null,
  report: null, trail: [], pendingKeyMs: 0, samples: [], figures: null, loads: 0,
  settings: usualSettings(), clockZeroUs: 0, replaysLoading: 0, rowsAdded: false, shares: 0,
  viewDrawn: null,
};

// HostClock: microseconds of the page's clock since the plug-in was loaded, modulo 2^32.
const hostClock = () =>
  ((Math.floor(performance.now() * 1000) - state.clockZeroUs) % 2 ** 32 + 2 ** 32) % 2 ** 32;

// The flight as it is flown now: drift counts frames from switching it on.
function flightNow() {
  const drift = state.driftFrom === null ? 0 : state.settings.drift;
  return { ...state.settings, drift, codes: [] };
}

function target() {
  const since = state.driftFrom === null ? 0 : state.frameCount - state.driftFrom;
  return targetAt({ ...flightNow(), drift: state.settings.drift }, since);
}

function showReplayRunning(running) {
  document.body.classList.toggle('replay-running', running);
}

// A fresh load of the plug-in: a new camera, placed on the next frame. Answers false when a
// later restart overtook this one.
async function restart() {
  const load = ++state.loads;
  state.replay = null;
  showReplayRunning(false);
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
  state.clockZeroUs = Math.floor(performance.now() * 1000);
  state.viewDrawn = null;
  world.clearTrail();
  hud.showRows(state.log);
  document.querySelector('[data-field="label"]').textContent = host.label;
  return true;
}

function sendKey(code, clock) {
  const started = performance.now();
  const taken = state.host.key(code, clock);
  state.pendingKeyMs += performance.now() - started;
  state.log.keySent(code, taken, clock);
}

function userKey(code) {
  if (state.host && !state.replay) sendKey(code, hostClock());
}

// A scripted flight on a fresh load, one key per clock step as `tarvex-host run` sends them and
// one frame after each; its keys follow each other on screen every `intervalMs` at most.
async function replay(flight, intervalMs) {
  state.settings = { startAngles: flight.startAngles, target: flight.target,
                     drift: flight.drift || state.settings.drift };
  state.driftFrom = flight.drift ? 0 : null;
  driftBox.checked = state.driftFrom !== null;
  state.replaysLoading += 1;
  const loaded = await restart();
  state.replaysLoading -= 1;
  if (!loaded) return;
  state.replay = { keys: scriptedKeys(flight), startMs: null, sent: 0, lastClock: 0,
                   intervalMs: Math.min(intervalMs, longestReplayMs / flight.codes.length) };
  showReplayRunning(true);
}

function runDemo() {
  replay({ ...flightNow(), codes: parseKeyScript(demoScript), clockStep: scriptClockStep },
         demoKeyIntervalMs);
}

// The plug-in's update with the target of this frame; answers the time it took.
function update() {
  const started = performance.now();
  state.lastTarget = target();
  const report = state.host.frame(state.lastTarget, state.settings.startAngles);
  const pluginMs = performance.now() - started + state.pendingKeyMs;
  state.pendingKeyMs = 0;
  state.frameCount += 1;
  if (report.angles) state.report = report;
  if (state.log.frameDone(report)) state.rowsAdded = true;
  const last = state.trail.at(-1);
  if (!last || last.x !== report.camera.x || last.y !== report.camera.y) {
    state.trail.push(report.camera);
  }
  state.lastCamera = report.camera;
  return pluginMs;
}

// During a replay the plug-in runs frame 0, then a frame after each key and no other, so each
// key's frame has the target of the tool's frame of that number.
function replayFrames(now) {
  const run = state.replay;
  if (state.frameCount === 0) return update();
  run.startMs ??= now;
  let pluginMs = 0;
  while (now >= run.startMs + run.sent * run.intervalMs) {
    const next = run.keys.next();
    if (next.done) {
      state.replay = null;
      state.clockZeroUs = Math.floor(performance.now() * 1000) - run.lastClock;
      showReplayRunning(false);
      break;
    }
    sendKey(next.value.code, next.value.clock);
    run.sent += 1;
    run.lastClock = next.value.clock;
    pluginMs += update();
  }
  return pluginMs;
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
  state.viewDrawn = null;
}

// What a drawing of the view and the map shows.
function viewShown() {
  const { lastCamera: camera, lastTarget: target, report, trail } = state;
  return [camera.x, camera.y, camera.z, ...report.angles, target.x, target.y, target.z,
          trail.length].join();
}

function frame(now) {
  requestAnimationFrame(frame);
  if (!state.host) return;
  measure(now, state.replay ? replayFrames(now) : update());
  if (state.rowsAdded) hud.showRows(state.log);
  state.rowsAdded = false;
  if (state.report) {
    hud.show(state.report, state.log, state.figures);
    // Drawn again only when it changed: a page left alone costs the device next to nothing.
    const view = viewShown();
    if (view !== state.viewDrawn) {
      world.draw(state.lastCamera, state.report.angles, state.lastTarget);
      hud.drawMap(state.trail, state.lastTarget, state.lastCamera, state.report.angles);
      state.viewDrawn = view;
    }
  }
}

// The flight flown since the last load, in the tool's terms.
function flownFlight() {
  return flightOfRows(state.log.rows, { ...flightNow(), clockStep: scriptClockStep });
}

// Shows the link or command and whether `tarvex-host run` of it ends on the row shown: the
// flight replayed on a fresh load of the plug-in, as the tool flies it.
async function share(kind) {
  const flight = flownFlight();
  if (flight.codes.length === 0) {
    notice.show('Fly a key first: a shared flight holds at least one key.');
    return;
  }
  const text = kind === 'link'
    ? `${location.origin}${location.pathname}${location.search}${flightHash(flight)}`
    : flightCommand(flight);
  const shownRow = state.log.lines().at(-1);
  notice.show(kind === 'link' ? 'The link replays this flight:' : 'The same flight, natively:',
              text);
  navigator.clipboard?.writeText(text).then(() => notice.note('Copied.'), () => {});
  const shared = ++state.shares;
  const host = await PluginHost.load();
  const replayedRow = flyScripted(host, flight).lines().at(-1);
  host.stop();
  if (shared !== state.shares) return; // a later share shows its own
  notice.note(replayedRow === shownRow
    ? 'It ends on the row shown now.'
    : 'It ends on another row than the one shown now: a link keeps the keys in order with one ' +
      'clock step for all (here the median of the steps between them) and drifts the target ' +
      'once per key, not once per drawn frame.');
}

// A flight in the link's hash replays on a fresh load; a bad one is named and the page starts
// as usual.
async function startFromHash() {
  try {
    const flight = parseFlightHash(location.hash);
    if (flight) {
      notice.show(`Replaying the link's flight: ${flight.codes.length} keys.`);
      await replay(flight, demoKeyIntervalMs);
      return;
    }
  } catch (error) {
    if (!(error instanceof FlightLinkError)) throw error;
    notice.show(`The link's flight was not replayed: ${error.message}. The page started as ` +
                'usual.', null, { alert: true });
  }
  state.settings = usualSettings();
  state.driftFrom = null;
  driftBox.checked = false;
  await restart();
}

// A scripted flight on a fresh load of the plug-in with every host call kept. With `answers`,
// the geometry services answer those instead of computing.
async function recordFlight(script, { drift = 0, answers = null } = {}) {
  const host = await PluginHost.load({ keepCallRecord: true });
  if (answers) host.replayGeometry(answers);
  flyScripted(host, { codes: parseKeyScript(script), clockStep: scriptClockStep,
                      startAngles: [...defaultStartAngles], target: [0, 0, 0], drift });
  return host.stop();
}

document.querySelector('#demo').addEventListener('click', runDemo);
document.querySelector('#restart').addEventListener('click', restart);
document.querySelector('#copy-link').addEventListener('click', () => share('link'));
document.querySelector('#copy-command').addEventListener('click', () => share('command'));
driftBox.addEventListener('change', () => {
  state.driftFrom = driftBox.checked ? state.frameCount : null;
});
hud.listenForToggle(matchMedia('(max-width: 700px), (max-height: 500px)').matches);
listenForKeys(userKey);
window.addEventListener('resize', resize);
window.addEventListener('hashchange', startFromHash);
resize();

// For the browser tests and the curious: the flight as `tarvex-host run` would print it.
window.tarvexPlayground = {
  tableLines: () => state.log.lines(),
  replayRunning: () => state.replay !== null || state.replaysLoading > 0,
  figures: () => state.figures,
  drawnViews: () => world.drawCount,
  recordFlight,
};

await startFromHash();
requestAnimationFrame(frame);
document.body.dataset.ready = 'yes';
