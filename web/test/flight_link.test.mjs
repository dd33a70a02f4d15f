// A link's terms are read with the limits of `tarvex-host run`: each value below is tried in a
// link and as the tool's option, and both take it or both refuse it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { resolve } from 'node:path';
import { nativeBin } from './browser.js';
import { FlightLinkError, flightCommand, flightHash, parseFlightHash }
  from '../page/flight_link.js';

const tarvexHost = process.env.TARVEX_HOST ?? resolve(nativeBin, 'tarvex-host');

const cases = {
  keys: ['up', 'UP', 'Up*3', 'up*0', 'up*1000', 'up*1001', 'up*01000', '#0', '#4294967295',
         '#4294967296', '#-1', '#+1', '#', '*3', 'up**2', 'up*+2', 'up*2x', 'up*', 'pageup',
         'home', 'up,,down', ' up\tdown\n', ' , ', 'ùp', 'ＵＰ', 'left*1000 #72*1000'],
  target: ['0,0,0', '1,2,3,0.5', '+1,-2,3', '+-1,0,0', '-+1,0,0', '++1,0,0', '1e9,0,0',
           '1000000001,0,0', '1e-400,0,0', '1e400,0,0', 'inf,0,0', 'nan,0,0', 'Infinity,0,0',
           '0x10,0,0', '.5,5.,-.5', '1e,0,0', '1,,0', '0,0', '0,0,0,0,0', ' 1,0,0', '1_0,0,0',
           '١,0,0', '1E+3,0,0', '1e-5,0,0'],
  'start-angles': ['0.5,0.3', '-0,0', '1', '1,2,3', '-1e9,1e9', '0.5,abc'],
  'clock-step': ['0', '100000', '4294967295', '4294967296', '-1', '+1', '1.0', '1e3', '',
                 '00010'],
};

function nativeTakes(term, value) {
  const args = term === 'keys' ? ['run', '--keys', value]
    : ['run', '--keys', 'up', `--${term}=${value}`];
  const { status } = spawnSync(tarvexHost, args, { encoding: 'utf8' });
  assert.ok(status === 0 || status === 2, `tarvex-host ${args.join(' ')} exited with ${status}`);
  return status === 0;
}

function linkTakes(term, value) {
  const hash = term === 'keys' ? `#keys=${encodeURIComponent(value)}`
    : `#keys=up&${term}=${encodeURIComponent(value)}`;
  try {
    parseFlightHash(hash);
    return true;
  } catch (error) {
    if (error instanceof FlightLinkError) return false;
    throw error;
  }
}

for (const [term, values] of Object.entries(cases)) {
  test(`${term}: a link takes what tarvex-host run takes`, () => {
    const differing = values.filter((value) => linkTakes(term, value) !== nativeTakes(term, value))
      .map((value) => `'${value}': link ${linkTakes(term, value) ? 'takes' : 'refuses'} it`);
    assert.deepEqual(differing, []);
  });
}

test('a flight survives its link, and its command names the same terms', () => {
  const flight = { codes: [72, 72, 72, 80, 71, 4294967295, 73], clockStep: 600000,
                   startAngles: [1.2, -0.1], target: [5, -7, 0.1 + 0.2], drift: 1e-7 };
  const hash = flightHash(flight);
  assert.equal(hash, '#keys=up*3,down,%2371,%234294967295,other&clock-step=600000' +
                     '&start-angles=1.2,-0.1&target=5,-7,0.30000000000000004,1e-7');
  assert.deepEqual(parseFlightHash(hash), flight);
  assert.equal(flightCommand(flight),
               'tarvex-host run --keys "up*3 down #71 #4294967295 other" --clock-step=600000 ' +
               '--start-angles=1.2,-0.1 --target=5,-7,0.30000000000000004,1e-7');
  const long = { ...flight, codes: Array(2500).fill(77) };
  assert.match(flightHash(long), /^#keys=right\*1000,right\*1000,right\*500&/);
});
