// Debian's chromium, headless, with WebGL on SwiftShader and a private profile per run; the
// playground served from its build folder on 127.0.0.1.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { resolve } from 'node:path';
import { startServer } from '../serve.mjs';

const chromiumPath = process.env.TARVEX_CHROMIUM ?? '/usr/bin/chromium';
export const root = resolve(fileURLToPath(import.meta.url), '../../..');
export const site = process.env.TARVEX_SITE ?? resolve(root, 'build/web/site');
export const nativeBin = resolve(root, 'build/native/bin');
const tarvexHost = process.env.TARVEX_HOST ?? resolve(nativeBin, 'tarvex-host');

// The frame table rows `tarvex-host run` prints.
export function nativeRows(...args) {
  const output = execFileSync(tarvexHost, ['run', ...args], { encoding: 'utf8' });
  return output.split('\n').filter((line) => /^\s+\d+\s/.test(line));
}

// `options` as playwright's browser.newContext takes them: viewport, hasTouch, isMobile, ...
export async function openPlayground(options = {}) {
  const server = await startServer(site, 0);
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, ...options });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const close = async () => {
    await browser.close();
    await new Promise((done) => server.close(done));
  };
  return { browser, context, url, close };
}

// A page that reports console errors, page errors and failed requests into `problems`, opened
// at `url` and ready with frame 0 placed.
export async function openPage(context, url, problems = []) {
  const page = await context.newPage();
  page.setDefaultTimeout(120000); // a loaded machine draws a few frames a second
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
  });
  await page.goto(url);
  await page.waitForSelector('body[data-ready="yes"]');
  await page.waitForFunction(() => window.tarvexPlayground.tableLines().length >= 1);
  return page;
}

// Waits until a replay (the demo or a link's flight) has sent all its keys.
export async function waitForReplay(page) {
  await page.waitForFunction(() => !window.tarvexPlayground.replayRunning(), null,
                             { timeout: 120000 });
  return page.evaluate(() => window.tarvexPlayground.tableLines());
}
