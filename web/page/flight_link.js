// A flight in the terms of `tarvex-host run`, written into a link's hash and read back:
// "#keys=up*3,left&clock-step=100000&start-angles=0.5,0.3&target=0,0,0,0.5". Every term is
// checked as host/cli/run_command.cpp and host/cli/flight_options.cpp check the options of the
// same name (numbers as host/cli/option_checks.cpp reads them); the page adds two limits of its
// own, on the hash's length and on the keys one replay sends.
import { KeyScriptError, keyScriptOf, parseKeyScript, scriptClockStep } from './key_script.js';

export const defaultStartAngles = Object.freeze([0.5, 0.3]);
const numberLimit = 1e9;
const maxClockStep = 2 ** 32 - 1;
export const maxHashLength = 4096;
export const maxReplayKeys = 10000;
const terms = ['keys', 'clock-step', 'start-angles', 'target', 'frames-per-key'];

export class FlightLinkError extends Error {}

// As the tool reads a number: one optional sign, decimal digits, an optional exponent; finite,
// within the limit, and not so small that it underflows to zero.
function checkedNumber(text, term) {
  const match = /^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$/.exec(text);
  const value = match ? Number(text) : NaN;
  const underflow = value === 0 && /[1-9]/.test(match?.[1] ?? '');
  if (!Number.isFinite(value) || Math.abs(value) > numberLimit || underflow) {
    throw new FlightLinkError(`${term}: expected a number from -${numberLimit} to ` +
                              `${numberLimit}, got '${text}'`);
  }
  return value;
}

function numberList(text, term, fewest, most) {
  const items = text.split(',');
  if (items.length < fewest || items.length > most) {
    const count = fewest === most ? `${fewest}` : `${fewest} or ${most}`;
    throw new FlightLinkError(`${term}: expected ${count} numbers separated by commas, ` +
                              `got '${text}'`);
  }
  return items.map((item) => checkedNumber(item, term));
}

function wholeNumber(text, term, fewest, most) {
  const value = /^[0-9]+$/.test(text) ? Number(text) : NaN;
  if (!(value >= fewest && value <= most)) {
    throw new FlightLinkError(`${term}: expected a whole number from ${fewest} to ${most}, ` +
                              `got '${text}'`);
  }
  return value;
}

// The flight a hash holds, or null for an empty hash. Throws FlightLinkError with a message
// naming the term at fault.
export function parseFlightHash(hash) {
  const text = hash.replace(/^#/, '');
  if (text === '') return null;
  if (text.length > maxHashLength) {
    throw new FlightLinkError(`the link's flight is ${text.length} characters long; at most ` +
                              `${maxHashLength} are read`);
  }
  const values = new Map();
  for (const pair of text.split('&')) {
    const equals = pair.indexOf('=');
    const term = equals < 0 ? pair : pair.slice(0, equals);
    if (!terms.includes(term)) {
      throw new FlightLinkError(`unknown term '${term.slice(0, 40)}' (known: ${terms.join(' ')})`);
    }
    if (values.has(term)) throw new FlightLinkError(`${term} is given twice`);
    try {
      values.set(term, decodeURIComponent(pair.slice(equals + 1)));
    } catch {
      throw new FlightLinkError(`${term}: not valid percent-encoded UTF-8`);
    }
  }
  if (!values.has('keys')) throw new FlightLinkError('the link holds no keys');
  let codes;
  try {
    codes = parseKeyScript(values.get('keys'));
  } catch (error) {
    if (error instanceof KeyScriptError) throw new FlightLinkError(`keys: ${error.message}`);
    throw error;
  }
  if (values.has('frames-per-key')) {
    wholeNumber(values.get('frames-per-key'), 'frames-per-key', 1, 1000);
    if (values.get('frames-per-key') !== '1') {
      throw new FlightLinkError('frames-per-key: the page replays one frame per key; ' +
                                '`tarvex-host run` takes more');
    }
  }
  if (codes.length > maxReplayKeys) {
    throw new FlightLinkError(`keys: ${codes.length} keys; the page replays at most ` +
                              `${maxReplayKeys} (\`tarvex-host run\` flies up to 10000000)`);
  }
  const target = values.has('target') ? numberList(values.get('target'), 'target', 3, 4)
    : [0, 0, 0];
  return {
    codes,
    clockStep: values.has('clock-step')
      ? wholeNumber(values.get('clock-step'), 'clock-step', 0, maxClockStep) : scriptClockStep,
    startAngles: values.has('start-angles')
      ? numberList(values.get('start-angles'), 'start-angles', 2, 2) : [...defaultStartAngles],
    target: target.slice(0, 3),
    drift: target[3] ?? 0,
  };
}

const listed = (numbers) => numbers.map(String).join(',');
const targetTerm = (flight) => listed([...flight.target, flight.drift]);

export function flightHash(flight) {
  const keys = encodeURIComponent(keyScriptOf(flight.codes).replaceAll(' ', ','));
  return `#keys=${keys.replaceAll('%2C', ',')}&clock-step=${flight.clockStep}` +
    `&start-angles=${listed(flight.startAngles)}&target=${targetTerm(flight)}`;
}

// The `tarvex-host run` line that flies the same flight.
export function flightCommand(flight) {
  return `tarvex-host run --keys "${keyScriptOf(flight.codes)}" ` +
    `--clock-step=${flight.clockStep} --start-angles=${listed(flight.startAngles)} ` +
    `--target=${targetTerm(flight)}`;
}
