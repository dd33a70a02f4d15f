// Key codes the host sends (PC scan codes) and their names as `tarvex-host` writes them.
export const Key = Object.freeze({
  up: 72, down: 80, left: 75, right: 77, end: 79,
  home: 71, other: 73, pageDown: 81, insert: 82, delete: 83,
});

// The names a key script knows; any other code is written #CODE.
export const scriptNames = new Map([[72, 'up'], [80, 'down'], [75, 'left'], [77, 'right'],
                                    [79, 'end'], [73, 'other']]);

export function keyName(code) {
  return scriptNames.get(code) ?? `#${code}`;
}
