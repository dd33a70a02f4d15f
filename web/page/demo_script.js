// Key codes the host sends (PC scan codes), their names as `tarvex-host` writes them, and the
// built-in demo of `tarvex-host run`.
export const Key = Object.freeze({
  up: 72, down: 80, left: 75, right: 77, end: 79,
  home: 71, other: 73, pageDown: 81, insert: 82, delete: 83,
});

const names = new Map([[72, 'up'], [80, 'down'], [75, 'left'], [77, 'right'], [79, 'end'],
                       [73, 'other']]);

export function keyName(code) {
  return names.get(code) ?? `#${code}`;
}

// Words as in `tarvex-host run --keys`: a name, optionally followed by *N.
export function parseKeyScript(script) {
  return script.trim().split(/[\s,]+/).flatMap((word) => {
    const [name, count = '1'] = word.split('*');
    const code = name.startsWith('#') ? Number(name.slice(1)) : Key[name.toLowerCase()];
    if (!Number.isInteger(code)) throw new Error(`unknown key '${word}'`);
    return Array(Number(count)).fill(code);
  });
}

export const demoScript = 'right*4 left*2 up*10 up other up down*2 end';
// How far the host clock moves before each key of a script, as in `tarvex-host run`.
export const scriptClockStep = 100000;
