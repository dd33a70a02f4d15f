// The playground's static server: what it serves, what it refuses, and its command line.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { request } from 'node:http';
import { mkdtemp, mkdir, rm, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../serve.mjs';

const serveScript = fileURLToPath(new URL('../serve.mjs', import.meta.url));
let folder, server, port;

before(async () => {
  folder = await mkdtemp(join(tmpdir(), 'tarvex-serve-'));
  const site = join(folder, 'site');
  await mkdir(join(site, 'sub'), { recursive: true });
  await writeFile(join(site, 'index.html'), '<p>index</p>');
  await writeFile(join(site, 'sub', 'page.js'), 'export {};');
  await writeFile(join(folder, 'secret.txt'), 'outside the root');
  await symlink(join(folder, 'secret.txt'), join(site, 'link-out.txt'));
  await symlink(folder, join(site, 'link-dir'));
  await symlink(join(site, 'sub', 'page.js'), join(site, 'link-in.js'));
  server = await startServer(site, 0);
  port = server.address().port;
});

after(async () => {
  await new Promise((done) => server.close(done));
  await rm(folder, { recursive: true, force: true });
});

function get(path, host = `127.0.0.1:${port}`) {
  return new Promise((done, failed) => {
    const call = request({ host: '127.0.0.1', port, path, headers: { host } }, (response) => {
      let body = '';
      response.on('data', (chunk) => (body += chunk));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers, body }));
    });
    call.on('error', failed);
    call.end();
  });
}

test('serves files under the root, links within it included, with nosniff', async () => {
  for (const [path, body] of [['/', '<p>index</p>'], ['/sub/page.js', 'export {};'],
                              ['/link-in.js', 'export {};']]) {
    const answer = await get(path);
    assert.equal(answer.status, 200, path);
    assert.equal(answer.body, body, path);
    assert.equal(answer.headers['x-content-type-options'], 'nosniff', path);
  }
});

test('refuses what lies outside the root, through links or dot segments', async () => {
  for (const path of ['/link-out.txt', '/link-dir/secret.txt', '/../secret.txt',
                      '/%2e%2e/secret.txt', '/sub/', '/missing']) {
    const answer = await get(path);
    assert.equal(answer.status, 404, path);
    assert.doesNotMatch(answer.body, /outside the root/, path);
  }
});

test('answers only requests addressed to its own name and port', async () => {
  for (const host of [`localhost:${port}`, `127.0.0.1:${port}`]) {
    assert.equal((await get('/', host)).status, 200, host);
  }
  for (const host of ['evil.example:' + port, `127.0.0.1:${port + 1}`, 'localhost']) {
    assert.equal((await get('/', host)).status, 421, host);
  }
});

test('command line: help, a missing root and bad ports', () => {
  const run = (...args) =>
    spawnSync(process.execPath, [serveScript, ...args], { encoding: 'utf8', timeout: 10000 });
  for (const flag of ['--help', '-h']) {
    const help = run(flag);
    assert.equal(help.status, 0, flag);
    assert.match(help.stdout, /^usage: node web\/serve\.mjs ROOT \[PORT\]/, flag);
  }
  const missing = run(join(folder, 'no-such-folder'), '0');
  assert.equal(missing.status, 2);
  assert.match(missing.stderr, /is not a folder/);
  for (const args of [[], [folder, '70000'], [folder, 'port'], [folder, '0', 'extra']]) {
    assert.equal(run(...args).status, 2, args.join(' '));
  }
});
