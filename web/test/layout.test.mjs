// The page's layout on phones, a tablet and a desktop: every control, panel and text inside the
// viewport, none over another, touch targets of at least 44 CSS pixels; the status panel folds
// away; Tab reaches every control, each named and with a visible focus. The screenshot of each
// viewport after the demo lands in build/web/playground-WIDTHxHEIGHT.png.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { openPage, openPlayground, root, waitForReplay } from './browser.js';

const touch = { hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
const viewports = [
  { width: 360, height: 640, ...touch },
  { width: 390, height: 844, ...touch },
  { width: 844, height: 390, ...touch },
  { width: 768, height: 1024, ...touch },
  { width: 1280, height: 800, hasTouch: false },
];
const screenshotFolder = process.env.TARVEX_SCREENSHOT_FOLDER ?? resolve(root, 'build/web');

// Every visible control and panel over the view: the part of its box that scrolling panels
// show, whether it holds text that overflows it, and which of the others it lies inside.
function readBoxes() {
  const selector = '#panel, #map, #notice, button, summary, label, input:not([type=checkbox]), ' +
    '#status, h1, #frame-table';
  const shownBox = (element) => {
    const { left, top, right, bottom } = element.getBoundingClientRect();
    const box = { left, top, right, bottom };
    for (let outer = element.parentElement; outer !== document.body; outer = outer.parentElement) {
      const style = getComputedStyle(outer);
      if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
      const clip = outer.getBoundingClientRect();
      box.left = Math.max(box.left, clip.left);
      box.top = Math.max(box.top, clip.top);
      box.right = Math.min(box.right, clip.right);
      box.bottom = Math.min(box.bottom, clip.bottom);
    }
    return box;
  };
  const elements = [...document.querySelectorAll(selector)].filter((element) => {
    const box = shownBox(element);
    return element.getClientRects().length > 0 && box.right > box.left && box.bottom > box.top;
  });
  const name = (element) => element.id ? `#${element.id}`
    : `${element.tagName.toLowerCase()} "${element.textContent.trim().slice(0, 20)}"`;
  return elements.map((element) => {
    const box = shownBox(element);
    return {
      name: name(element),
      box,
      size: [element.getBoundingClientRect().width, element.getBoundingClientRect().height],
      target: element.matches('button, summary, label, input'),
      overflows: element.matches('button, label, #status, h1') &&
        element.scrollWidth > element.clientWidth + 1,
      inside: elements.filter((other) => other !== element && other.contains(element))
        .map(name),
    };
  });
}

function overlap(a, b) {
  const width = Math.min(a.right, b.right) - Math.max(a.left, b.left);
  const height = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
  return width > 0.5 && height > 0.5;
}

function layoutFaults(boxes, viewport) {
  const faults = [];
  for (const item of boxes) {
    const { left, top, right, bottom } = item.box;
    if (left < 0 || top < 0 || right > viewport.width + 0.5 || bottom > viewport.height + 0.5) {
      faults.push(`${item.name} leaves the viewport: ${JSON.stringify(item.box)}`);
    }
    if (item.overflows) faults.push(`${item.name}: its text overflows it`);
    const [width, height] = item.size;
    if (viewport.hasTouch && item.target && (width < 44 - 0.5 || height < 44 - 0.5)) {
      faults.push(`${item.name} is a ${width.toFixed(1)} x ${height.toFixed(1)} touch target`);
    }
  }
  boxes.forEach((a, index) => {
    for (const b of boxes.slice(index + 1)) {
      const nested = a.inside.includes(b.name) || b.inside.includes(a.name);
      if (!nested && overlap(a.box, b.box)) faults.push(`${a.name} overlaps ${b.name}`);
    }
  });
  return faults;
}

// Viewports at once, each in a browser of its own: the demo replay is paced by drawn frames, and
// more browsers than this only share the cores. The rows of one viewport share its page, so they
// run in turn.
const browsersAtOnce = 3;

describe('the page on every viewport', { concurrency: browsersAtOnce }, () => {
  for (const viewport of viewports) {
    const { width, height, ...device } = viewport;
    const name = `layout at ${width}x${height}${viewport.hasTouch ? ', touch' : ''}`;
    describe(name, { concurrency: false }, () => {
      let browser;
      let page;
      const problems = [];
      const assertLayout = async (state) => {
        const faults = layoutFaults(await page.evaluate(readBoxes), viewport);
        assert.deepEqual(faults, [], `${state}: ${faults.join('; ')}`);
      };

      before(async () => {
        browser = await openPlayground({ viewport: { width, height }, ...device });
        page = await openPage(browser.context, browser.url, problems);
      });

      after(async () => {
        await browser?.close();
      });

      test('nothing overlaps or leaves the viewport, the panel folded or not', async () => {
        const toggle = page.locator('#hud-toggle');
        const small = width <= 700 || height <= 500;
        assert.equal(await toggle.getAttribute('aria-expanded'), small ? 'false' : 'true',
                     'the panel starts folded on small screens only');
        await assertLayout('as loaded');
        if (small) await toggle.click();
        await assertLayout('panel unfolded');
        await page.click('summary');
        await assertLayout('frame table open');
        await page.click('summary');
        await toggle.click();
        assert.equal(await toggle.getAttribute('aria-expanded'), 'false');
        await assertLayout('panel folded');
        if (!small) await toggle.click();
      });

      test('after the demo and with a message shown, nothing overlaps either', async () => {
        await page.click('#demo');
        await waitForReplay(page);
        await page.click('#copy-link');
        await page.waitForFunction(() => document.querySelector('#notice-notes').textContent);
        await assertLayout('link shown');
        await page.click('#notice-close');
        const screenshot = resolve(screenshotFolder, `playground-${width}x${height}.png`);
        await page.screenshot({ path: screenshot, scale: 'css' });
        assert.deepEqual(problems, []);
      });
    });
  }

  describe('keyboard and screen readers', { concurrency: false }, () => {
    let browser;
    let page;

    before(async () => {
      browser = await openPlayground({ viewport: { width: 1280, height: 800 } });
      page = await openPage(browser.context, browser.url);
    });

    after(async () => {
      await browser?.close();
    });

    test('Tab reaches every control, each with a name and a visible focus', async () => {
      const controls = await page.evaluate(() =>
        [...document.querySelectorAll('button, summary, input, [tabindex="0"]')]
          .filter((element) => element.checkVisibility())
          .map((element) => element.id || element.getAttribute('aria-label') ||
                            element.textContent.trim()));
      const reached = [];
      for (let press = 0; press < controls.length + 2; ++press) {
        await page.keyboard.press('Tab');
        reached.push(await page.evaluate(() => {
          const element = document.activeElement;
          if (element === document.body) return { key: null };
          const style = getComputedStyle(element);
          const label = element.labels?.[0]?.textContent.trim();
          return {
            key: element.id || element.getAttribute('aria-label') || element.textContent.trim(),
            name: (element.getAttribute('aria-label') || label || element.textContent).trim(),
            outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
            focusVisible: element.matches(':focus-visible'),
          };
        }));
      }
      const keys = reached.map((item) => item.key);
      assert.deepEqual(controls.filter((control) => !keys.includes(control)), [],
                       'controls Tab does not reach');
      for (const item of reached.filter((each) => each.key)) {
        assert.ok(item.name, `${item.key} has no name`);
        assert.ok(item.focusVisible && item.outline, `${item.key} shows no focus`);
      }
    });

    test('Enter on a focused key button sends its key', async () => {
      const rows = await page.evaluate(() => window.tarvexPlayground.tableLines().length);
      await page.focus('button[data-code="79"]');
      await page.keyboard.press('Enter');
      await page.waitForFunction((count) =>
        window.tarvexPlayground.tableLines().length === count + 1, rows);
      assert.match(await page.evaluate(() => window.tarvexPlayground.tableLines().at(-1)),
                   /^\s+\d+\s+end\s+yes/);
    });

    test('the arrow keys fly the camera after a button was clicked', async () => {
      const lines = () => page.evaluate(() => window.tarvexPlayground.tableLines());
      const nextFrames = () => page.evaluate(() => new Promise((done) =>
        requestAnimationFrame(() => requestAnimationFrame(() => done()))));
      for (const button of ['#restart', '#hud-toggle', '#drift', 'button[data-code="71"]']) {
        await page.click(button);
        if (button === '#restart') {
          await page.waitForFunction(() => window.tarvexPlayground.tableLines().length === 1);
        }
        await nextFrames();
        const rows = (await lines()).length;
        await page.keyboard.press('ArrowUp');
        await page.waitForFunction((count) =>
          window.tarvexPlayground.tableLines().length > count, rows);
        assert.match((await lines()).at(-1), /^\s+\d+\s+up\s+yes/, `after a click on ${button}`);
      }
    });
  });
});
