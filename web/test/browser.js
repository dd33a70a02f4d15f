// Debian's chromium, headless, with WebGL on SwiftShader and a private profile per run; the
// playground served from its build folder on 127.0.0.1.
import { chromium } from 'playwright-core';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServer } from '../serve.mjs';

const chromiumPath = process.env.TARVEX_CHROMIUM ?? '/usr/bin/chromium';

export async function openPlayground(site) {
  const server = await startServer(site, 0);
  const profile = await mkdtemp(join(tmpdir(), 'tarvex-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    viewport: { width: 1280, height: 720 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const close = async () => {
    await context.close();
    await new Promise((done) => server.close(done));
    await rm(profile, { recursive: true, force: true });
  };
  return { context, url, close };
}
