// A static file server for the built playground, on 127.0.0.1 only.
// Usage: node web/serve.mjs ROOT [PORT]   (port 0 picks a free one)
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { realpath, stat } from 'node:fs/promises';
import { extname, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const usage = 'usage: node web/serve.mjs ROOT [PORT]\n' +
  'Serves the regular files under the folder ROOT on http://127.0.0.1:PORT/ (default 8080;\n' +
  '0 picks a free port). Links are followed only while they stay under ROOT.';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml',
  '.json': 'application/json',
};

const inside = (base, file) => file === base || file.startsWith(base + sep);

// Answers GET and HEAD for regular files under root, links resolved; '/' is index.html. Only
// requests naming this server's own address in Host are answered, so a page of another site
// that rebinds its name to 127.0.0.1 reads nothing. Cross-origin isolated, so that the page's
// clock resolves microseconds for the frame figures.
export async function startServer(root, port = 0) {
  const base = await realpath(resolve(root));
  if (!(await stat(base)).isDirectory()) throw new Error(`${root} is not a folder`);
  const server = createServer(async (request, response) => {
    const send = (status, text) => {
      response.writeHead(status, {
        'content-type': 'text/plain', 'x-content-type-options': 'nosniff',
      });
      response.end(text);
    };
    const ownPort = server.address().port;
    const host = request.headers.host;
    if (host !== `127.0.0.1:${ownPort}` && host !== `localhost:${ownPort}`) {
      return send(421, 'unknown host');
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') return send(405, 'method');
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      return send(400, 'bad path');
    }
    const named = resolve(base, '.' + (path.endsWith('/') ? path + 'index.html' : path));
    const file = inside(base, named) ? await realpath(named).catch(() => null) : null;
    if (!file || !inside(base, file)) return send(404, 'not found');
    const info = await stat(file).catch(() => null);
    if (!info?.isFile()) return send(404, 'not found');
    response.writeHead(200, {
      'content-type': types[extname(file)] ?? 'application/octet-stream',
      'content-length': info.size,
      'cache-control': 'no-cache',
      'x-content-type-options': 'nosniff',
      'cross-origin-opener-policy': 'same-origin',
      'cross-origin-embedder-policy': 'require-corp',
    });
    if (request.method === 'HEAD') return response.end();
    createReadStream(file).on('error', () => response.destroy()).pipe(response);
  });
  return new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const args = process.argv.slice(2);
  if (args.includes('--help') || args.includes('-h')) {
    console.log(usage);
    process.exit(0);
  }
  const [root, port = '8080', ...extra] = args;
  if (!root || extra.length || !/^\d+$/.test(port) || Number(port) > 65535) {
    console.error(usage);
    process.exit(2);
  }
  if (!statSync(root, { throwIfNoEntry: false })?.isDirectory()) {
    console.error(`serve.mjs: ${root} is not a folder (build the playground first?)`);
    process.exit(2);
  }
  startServer(root, Number(port)).then((server) => {
    console.log(`playground at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
  }, (error) => {
    console.error(`cannot serve ${root} on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
}
