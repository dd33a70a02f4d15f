// A flight as `tarvex-host run` flies it (host/flight/flight.cpp): frame 0 places the camera,
// then each key one clock step after the last (the first one step after 0), each followed by
// one frame; the target's height drifts by `drift` every frame.
import { FlightLog } from './flight_log.js';

export function targetAt(flight, frame) {
  const [x, y, z] = flight.target;
  return { x, y, z: z + flight.drift * frame };
}

// The keys with the clock HostClock answers for each.
export function* scriptedKeys(flight) {
  let clock = 0;
  for (const code of flight.codes) {
    clock = (clock + flight.clockStep) % 2 ** 32;
    yield { code, clock };
  }
}

// The whole flight at once on a freshly loaded plug-in host; answers its log.
export function flyScripted(host, flight) {
  const log = new FlightLog();
  log.frameDone(host.frame(targetAt(flight, 0), flight.startAngles));
  let frame = 0;
  for (const { code, clock } of scriptedKeys(flight)) {
    log.keySent(code, host.key(code, clock), clock);
    log.frameDone(host.frame(targetAt(flight, ++frame), flight.startAngles));
  }
  return log;
}

// A flight flown on the page, in the tool's terms: its keys in order and one clock step for
// all of them, the median of the steps between them (the first from 0). Replayed flights keep
// their step exactly; a hand-flown one keeps its keys but not each key's own time.
export function flightOfRows(rows, settings) {
  const keyRows = rows.filter((row) => row.key !== null);
  const steps = keyRows.map((row, index) =>
    (row.clock - (index === 0 ? 0 : keyRows[index - 1].clock) + 2 ** 32) % 2 ** 32);
  steps.sort((a, b) => a - b);
  return {
    ...settings,
    codes: keyRows.map((row) => row.key),
    clockStep: steps.length ? steps[(steps.length - 1) >> 1] : settings.clockStep,
  };
}
