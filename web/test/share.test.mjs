// Shared flights: a link built from a flight replays it in a fresh page and ends on the row
// `tarvex-host run` of the copied command prints; a link with bad or hostile contents is named
// in a message and the page starts as usual. The rows run a few at a time, each in pages of its
// own, all in one browser whose pages report into the session's problems.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { nativeRows, openPage, openPlayground, waitForReplay } from './browser.js';

// The arguments of a copied command line: words, and "quoted words".
function commandArguments(line) {
  const words = [...line.matchAll(/"([^"]*)"|(\S+)/g)].map((match) => match[1] ?? match[2]);
  assert.deepEqual(words.slice(0, 2), ['tarvex-host', 'run']);
  return words.slice(2);
}

async function copied(page, button) {
  await page.evaluate(() => { document.querySelector('#notice-notes').textContent = ''; });
  await page.click(button);
  await page.waitForFunction(() => /row/.test(document.querySelector('#notice-notes').textContent));
  return page.inputValue('#notice-copy');
}

// Rows at once: replays are paced by drawn frames, and more pages than this only share the cores.
const rowsAtOnce = 4;

describe('shared flights', () => {
  let browser;
  const problems = [];

  before(async () => {
    browser = await openPlayground({ viewport: { width: 1280, height: 800 } });
  });

  after(async () => {
    await browser?.close();
  });

  // A fresh page at `link`, frame 0 placed and its flight replayed; it reports into the
  // session's problems and closes when row `t` ends.
  async function openFresh(t, link) {
    const page = await openPage(browser.context, link, problems);
    t.after(() => page.close());
    return { page, rows: await waitForReplay(page) };
  }

  describe('each row in pages of its own', { concurrency: rowsAtOnce }, () => {
    test('a flown flight: its link replays in a fresh page to the row of its command',
         async (t) => {
      const { page } = await openFresh(t, browser.url);
      await page.check('#drift');
      for (const key of ['End', 'ArrowUp', 'ArrowUp', 'ArrowLeft', 'Home', 'ArrowRight',
                         'ArrowDown', 'ArrowDown']) {
        const rows = await page.evaluate(() => window.tarvexPlayground.tableLines().length);
        await page.keyboard.press(key);
        await page.waitForFunction((n) => window.tarvexPlayground.tableLines().length > n, rows);
      }
      const link = await copied(page, '#copy-link');
      const command = await copied(page, '#copy-command');
      assert.match(link, /#keys=end,up\*2,left,%2371,right,down\*2&clock-step=\d+&/);
      assert.match(command, / --target=0,0,0,0\.5$/);
      const expected = nativeRows(...commandArguments(command));
      const { page: replay, rows } = await openFresh(t, link);
      assert.equal(rows.at(-1), expected.at(-1));
      assert.deepEqual(rows, expected);
      assert.equal(await copied(replay, '#copy-command'), command,
                   'the replay shares the same flight');
      t.diagnostic(`link: ${link}`);
      t.diagnostic(`command: ${command}`);
      t.diagnostic(`page's last row:   ${rows.at(-1)}`);
      t.diagnostic(`native last row:   ${expected.at(-1)}`);
    });

    test('a link with its own clock step, start angles and drifting target', async (t) => {
      const keys = 'up*12 down up*3 right*3 Other #80 up*2';
      const hash = `#keys=${encodeURIComponent(keys)}&clock-step=600000` +
        '&start-angles=1.2,0.1&target=5,-7,2,0.25';
      const { page, rows } = await openFresh(t, `${browser.url}${hash}`);
      const expected = nativeRows('--keys', keys, '--clock-step', '600000', '--start-angles',
                                  '1.2,0.1', '--target', '5,-7,2,0.25');
      assert.equal(expected.length, 24);
      assert.deepEqual(rows, expected);
      assert.match(await page.textContent('#notice-text'), /Replaying the link's flight: 23 keys/);
    });

    test('a long link sends several keys a drawn frame, each with a frame of its own',
         async (t) => {
      const keys = 'right*400 up*300 down*200 left*100';
      const { rows } = await openFresh(t, `${browser.url}#keys=${keys.replaceAll(' ', ',')}` +
                                          '&target=0,0,0,0.01');
      assert.deepEqual(rows, nativeRows('--keys', keys, '--target', '0,0,0,0.01'));
    });

    test('after the demo, the command is the demo\'s and ends on the row shown', async (t) => {
      const { page } = await openFresh(t, browser.url);
      await page.click('#demo');
      const rows = await waitForReplay(page);
      const command = await copied(page, '#copy-command');
      assert.equal(command, 'tarvex-host run --keys "right*4 left*2 up*11 other up down*2 end" ' +
                            '--clock-step=100000 --start-angles=0.5,0.3 --target=0,0,0,0');
      assert.equal(rows.at(-1), nativeRows().at(-1));
      assert.match(await page.textContent('#notice-notes'), /It ends on the row shown now/);
    });

    const hostile = [
      ['an unknown key word', '#keys=up,jump', /unknown key 'jump' at position 2/],
      ['a repeat over 1000', '#keys=up*1001', /bad repeat count 'up\*1001' at position 1/],
      ['a repeat past every integer', '#keys=up*99999999999999999999999', /bad repeat count/],
      ['a key code past 32 bits', '#keys=%234294967296', /bad key code '#4294967296'/],
      ['more keys than the page replays', `#keys=${'up*1000,'.repeat(11)}`,
       /11000 keys; the page replays at most 10000/],
      ['an infinite drift', '#keys=up&target=0,0,0,Infinity', /target: expected a number/],
      ['a drift past the limit', '#keys=up&target=0,0,0,1e10', /target: expected a number/],
      ['a number that overflows', '#keys=up&start-angles=1e400,0', /start-angles: expected a/],
      ['not a number', '#keys=up&start-angles=NaN,0', /start-angles: expected a number/],
      ['one start angle', '#keys=up&start-angles=0.5', /start-angles: expected 2 numbers/],
      ['a clock step past 32 bits', '#keys=up&clock-step=4294967296', /clock-step: expected a/],
      ['a negative clock step', '#keys=up&clock-step=-1', /clock-step: expected a whole number/],
      ['an over-long hash', `#keys=${'up,'.repeat(2000)}`, /6005 characters long; at most 4096/],
      ['bad percent-encoding', '#keys=%E0%A4%A', /keys: not valid percent-encoded UTF-8/],
      ['an unknown term', '#keys=up&speed=9', /unknown term 'speed'/],
      ['a term given twice', '#keys=up&keys=down', /keys is given twice/],
      ['no keys', '#keys=', /the key script holds no keys/],
      ['more frames per key', '#keys=up&frames-per-key=2', /frames-per-key: the page replays one/],
    ];
    for (const [what, hash, message] of hostile) {
      test(`a link with ${what}: a message and the usual start`, async (t) => {
        const { page, rows } = await openFresh(t, `${browser.url}${hash}`);
        assert.deepEqual(rows, nativeRows('--keys', 'up').slice(0, 1));
        assert.equal(await page.getAttribute('#notice', 'role'), 'alert');
        assert.ok(await page.isVisible('#notice'));
        assert.match(await page.textContent('#notice-text'), message);
        assert.equal(await page.textContent('h1'), 'Move View');
        await page.keyboard.press('End');
        await page.waitForFunction(() => window.tarvexPlayground.tableLines().length === 2);
      });
    }
  });

  test('no console error or failed request during the whole session', () => {
    assert.deepEqual(problems, []);
  });
});
