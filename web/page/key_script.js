// Key scripts as `tarvex-host run --keys` reads them, with the same rules and limits as
// host/flight/key_script.cpp: words separated by blanks or commas, up down left right end other
// (any case) or #CODE (0 to 4294967295), each optionally followed by *N, N from 1 to 1000.
import { keyName, scriptNames } from './key_codes.js';

const maxRepeat = 1000;
const maxCode = 2 ** 32 - 1;
const codesByName = new Map([...scriptNames].map(([code, name]) => [name, code]));

export class KeyScriptError extends Error {}

export const demoScript = 'right*4 left*2 up*10 up other up down*2 end';
// How far the host clock moves before each key of a script, as in `tarvex-host run`.
export const scriptClockStep = 100000;

// Digits only, the whole text, at most `most`; anything else gives null.
function wholeNumber(digits, most) {
  if (!/^[0-9]+$/.test(digits)) return null;
  const value = Number(digits);
  return value <= most ? value : null;
}

function codeOf(name, where) {
  if (name.startsWith('#')) {
    const code = wholeNumber(name.slice(1), maxCode);
    if (code === null) {
      throw new KeyScriptError(`bad key code ${where} (expected #0 to #${maxCode})`);
    }
    return code;
  }
  const code = codesByName.get(name.replace(/[A-Z]/g, (letter) => letter.toLowerCase()));
  if (code === undefined) {
    throw new KeyScriptError(`unknown key ${where} ` +
                             '(known: up down left right end other #CODE, each optionally *N)');
  }
  return code;
}

// The script as runs: [{ code, count }], in order. Throws KeyScriptError naming the word and
// its position, counted from 1.
export function parseKeyRuns(script) {
  const words = script.split(/[ \t\n\r,]+/).filter((word) => word !== '');
  if (words.length === 0) throw new KeyScriptError('the key script holds no keys');
  return words.map((word, index) => {
    const where = `'${word}' at position ${index + 1}`;
    const star = word.indexOf('*');
    const code = codeOf(star < 0 ? word : word.slice(0, star), where);
    if (star < 0) return { code, count: 1 };
    const count = wholeNumber(word.slice(star + 1), maxRepeat);
    if (!count) {
      throw new KeyScriptError(`bad repeat count ${where} (expected *1 to *${maxRepeat})`);
    }
    return { code, count };
  });
}

// The key codes a script sends, one per key.
export function parseKeyScript(script) {
  return parseKeyRuns(script).flatMap(({ code, count }) => Array(count).fill(code));
}

// The shortest script for these codes: equal neighbours as NAME*N, runs split at the limit.
export function keyScriptOf(codes) {
  const words = [];
  for (let start = 0; start < codes.length;) {
    let end = start + 1;
    while (end < codes.length && codes[end] === codes[start] && end - start < maxRepeat) ++end;
    const count = end - start;
    words.push(count === 1 ? keyName(codes[start]) : `${keyName(codes[start])}*${count}`);
    start = end;
  }
  return words.join(' ');
}
