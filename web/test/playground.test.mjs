// The playground in Debian's chromium, against the native build: the status lines, the view,
// the demo and the call record of a scripted flight.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { resolve } from 'node:path';
import { nativeBin, nativeRows, openPage, openPlayground, root } from './browser.js';

const nativeCallRecord = process.env.TARVEX_CALL_RECORD ?? resolve(nativeBin, 'native_call_record');
const screenshotPath = process.env.TARVEX_SCREENSHOT ?? resolve(root, 'build/web/playground.png');
const beacon = [255, 90, 31];

// The page's pixels, decoded by the browser: [r, g, b, a] per pixel, row by row.
async function screenshotPixels(page) {
  const png = (await page.screenshot()).toString('base64');
  const decoded = await page.evaluate(async (data) => {
    const image = await createImageBitmap(
      await (await fetch(`data:image/png;base64,${data}`)).blob());
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const bytes = context.getImageData(0, 0, image.width, image.height).data;
    let binary = '';
    for (let start = 0; start < bytes.length; start += 0x8000) {
      binary += String.fromCharCode(...bytes.subarray(start, start + 0x8000));
    }
    return { width: image.width, height: image.height, rgba: btoa(binary) };
  }, png);
  return { width: decoded.width, height: decoded.height,
           data: Buffer.from(decoded.rgba, 'base64') };
}

function pixelAt(pixels, x, y) {
  const offset = 4 * (y * pixels.width + x);
  return [...pixels.data.subarray(offset, offset + 3)];
}

function isBeacon(rgb) {
  return rgb.every((value, channel) => Math.abs(value - beacon[channel]) <= 40);
}

// Every pixel of the centre 5 x 5 square is the beacon's colour.
function assertBeaconAtCentre(pixels) {
  const cx = Math.floor(pixels.width / 2);
  const cy = Math.floor(pixels.height / 2);
  for (let dy = -2; dy <= 2; ++dy) {
    for (let dx = -2; dx <= 2; ++dx) {
      const rgb = pixelAt(pixels, cx + dx, cy + dy);
      assert.ok(isBeacon(rgb), `pixel (${cx + dx}, ${cy + dy}) is ${rgb}, not the beacon`);
    }
  }
  assert.ok(!isBeacon(pixelAt(pixels, cx - 80, cy)), 'the beacon fills the view');
}

// Share of the view's pixels (right of the panel, above the controls) that differ.
function changedShare(a, b) {
  let changed = 0;
  let total = 0;
  for (let y = 0; y < 470; y += 2) {
    for (let x = 320; x < a.width; x += 2) {
      const before = pixelAt(a, x, y);
      const now = pixelAt(b, x, y);
      changed += before.some((value, channel) => Math.abs(value - now[channel]) > 24) ? 1 : 0;
      total += 1;
    }
  }
  return changed / total;
}

const rowCount = (page) => page.evaluate(() => window.tarvexPlayground.tableLines().length);

async function pressAndWait(page, key) {
  const rows = await rowCount(page);
  await page.keyboard.press(key);
  await page.waitForFunction((n) => window.tarvexPlayground.tableLines().length > n, rows);
  // one more frame, so the screen shows the result
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
}

describe('playground in Chromium', () => {
  let browser;
  let page;
  const problems = [];

  before(async () => {
    browser = await openPlayground();
    page = await openPage(browser.context, browser.url, problems);
  });

  after(async () => {
    await browser?.close();
  });

  test('loads with no console error or failed request and shows the label', async () => {
    assert.equal(await page.textContent('h1'), 'Move View');
    assert.deepEqual(problems, []);
  });

  test('the beacon is at the centre of the view after the placement', async () => {
    assertBeaconAtCentre(await screenshotPixels(page));
  });

  test('End, Up and Down give the rows of tarvex-host run, frame for frame', async () => {
    for (const key of ['End', 'ArrowUp', 'ArrowDown']) await pressAndWait(page, key);
    const rows = await page.evaluate(() => window.tarvexPlayground.tableLines());
    const expected = nativeRows('--keys', 'end up down');
    assert.equal(expected.length, 4);
    assert.deepEqual(rows, expected);
    assert.equal(await page.textContent('#status'), 'Tarvex d :   999');
  });

  test('after a swing the beacon is still at the centre and the view has changed', async () => {
    const before = await screenshotPixels(page);
    await pressAndWait(page, 'ArrowRight');
    const after = await screenshotPixels(page);
    assertBeaconAtCentre(after);
    const share = changedShare(before, after);
    assert.ok(share > 0.05, `only ${(100 * share).toFixed(2)} % of the view changed`);
  });

  test('left alone the page draws nothing; a key or a resize draws the view again', async () => {
    const drawnViews = () => page.evaluate(() => window.tarvexPlayground.drawnViews());
    const framesPass = (count) => page.evaluate((left) => new Promise((done) => {
      const next = () => (--left > 0 ? requestAnimationFrame(next) : done());
      requestAnimationFrame(next);
    }), count);
    await framesPass(5);
    const idle = await drawnViews();
    await framesPass(30);
    assert.equal(await drawnViews(), idle, 'views drawn while nothing changed');
    await pressAndWait(page, 'ArrowLeft');
    assert.ok(await drawnViews() > idle, 'the key drew no view');
    const keyed = await drawnViews();
    await page.setViewportSize({ width: 1000, height: 700 });
    await framesPass(5);
    assert.ok(await drawnViews() > keyed, 'the resize drew no view');
    await page.setViewportSize({ width: 1280, height: 720 });
    await framesPass(5);
    assertBeaconAtCentre(await screenshotPixels(page));
  });

  test('the demo button flies the native demo and ends on its last line', async (t) => {
    const expected = nativeRows();
    await page.click('#demo');
    await page.waitForFunction((count) => !window.tarvexPlayground.replayRunning() &&
                               window.tarvexPlayground.tableLines().length === count,
                               expected.length, { timeout: 120000 });
    const rows = await page.evaluate(() => window.tarvexPlayground.tableLines());
    assert.equal(rows.at(-1), expected.at(-1));
    assert.deepEqual(rows, expected);
    const figures = await page.evaluate(() => window.tarvexPlayground.figures());
    t.diagnostic(`frame figures: ${JSON.stringify(figures)}`);
    await page.screenshot({ path: screenshotPath });
  });

  test('the call record equals the native build bit for bit, geometry replayed', async (t) => {
    const script = 'right*4 left*2 up*10 up other up down*2 end left #71 right down up';
    const codes = await page.evaluate(async (words) => {
      const { parseKeyScript } = await import('./key_script.js');
      return parseKeyScript(words);
    }, script);
    const native = execFileSync(nativeCallRecord, ['0.5', ...codes.map(String)],
                                { encoding: 'utf8' });
    const answers = native.split('\n')
      .filter((line) => /^Host(PolarToPoint|PointToPolar) /.test(line))
      .flatMap((line) => line.split(' result ')[1].trim().split(' '));
    assert.ok(answers.length > 100, 'the native record holds the geometry answers');
    const [replayed, computed] = await page.evaluate(async ({ words, hex }) => {
      const bits = new DataView(new ArrayBuffer(8));
      const doubles = hex.map((value) => {
        bits.setBigUint64(0, BigInt(`0x${value}`));
        return bits.getFloat64(0);
      });
      const record = window.tarvexPlayground.recordFlight;
      return [await record(words, { drift: 0.5, answers: doubles }),
              await record(words, { drift: 0.5 })];
    }, { words: script, hex: answers });
    assert.equal(replayed, native);
    const nativeCalls = native.trimEnd().split('\n');
    const computedCalls = computed.trimEnd().split('\n');
    const differing = nativeCalls.filter((call, index) => call !== computedCalls[index]);
    t.diagnostic(`${nativeCalls.length} host calls equal bit for bit; with the browser's own ` +
                 `maths library ${differing.length} of them differ` +
                 (differing.length ? `, the first: ${differing[0]}` : ''));
  });

  test('no console error or failed request during the whole session', () => {
    assert.deepEqual(problems, []);
  });
});
