// The flight as `tarvex-host run` prints it: a row for the first frame and for the frame after
// each key, written exactly as the native frame table writes it.
import { keyName } from './key_codes.js';

const pad = (text, width) => String(text).padStart(width);
const padEnd = (text, width) => String(text).padEnd(width);
const fixed = (value, digits, width) => pad(value.toFixed(digits), width);

export function frameTableHeader() {
  return `${pad('frame', 5)}  ${padEnd('key', 6)} ${padEnd('taken', 5)} ${pad('x', 11)} ` +
    `${pad('y', 11)} ${pad('z', 11)}  ${padEnd('status', 18)}  ${pad('angle1', 10)} ` +
    `${pad('angle2', 10)}`;
}

export function frameTableLine(row) {
  const key = row.key === null ? '-' : keyName(row.key);
  const taken = row.key === null ? '-' : row.taken ? 'yes' : 'no';
  const status = row.status === null ? '-' : `"${row.status}"`;
  const angles = row.angles === null ? `${pad('-', 10)} ${pad('-', 10)}`
    : `${fixed(row.angles[0], 6, 10)} ${fixed(row.angles[1], 6, 10)}`;
  const { x, y, z } = row.camera;
  return `${pad(row.frame, 5)}  ${padEnd(key, 6)} ${padEnd(taken, 5)} ${fixed(x, 3, 11)} ` +
    `${fixed(y, 3, 11)} ${fixed(z, 3, 11)}  ${padEnd(status, 18)}  ${angles}`;
}

// The turn between two first angles, in (-pi, pi].
function turn(from, to) {
  const fullTurn = 2 * Math.PI;
  let difference = (to - from) - fullTurn * Math.round((to - from) / fullTurn);
  if (difference <= -Math.PI) difference += fullTurn;
  return difference;
}

export class FlightLog {
  constructor() {
    this.rows = [];
    this.pending = [];
    this.lastSwing = null;
  }

  // `clock`: what HostClock answered for the key, in microseconds.
  keySent(code, taken, clock) {
    this.pending.push({ key: code, taken, clock });
  }

  // Completes the rows of the keys sent since the last frame; the first frame is a row too.
  frameDone(report) {
    const fresh = this.rows.length === 0 ? [{ key: null, taken: false, clock: 0 }] : this.pending;
    for (const row of fresh) {
      const before = this.rows.at(-1);
      const complete = { ...row, frame: this.rows.length, ...report };
      this.rows.push(complete);
      const swing = before && swingAngle(before, complete);
      if (swing !== null && swing !== undefined) this.lastSwing = swing;
    }
    this.pending = [];
    return fresh.length > 0;
  }

  lines() {
    return this.rows.map(frameTableLine);
  }
}

// The swing angle a Left or Right key turned the view by, from the first angles around it.
function swingAngle(before, after) {
  if (!after.taken || !before.angles || !after.angles) return null;
  const turned = turn(before.angles[0], after.angles[0]);
  if (keyName(after.key) === 'left') return turned;
  if (keyName(after.key) === 'right') return -turned;
  return null;
}
