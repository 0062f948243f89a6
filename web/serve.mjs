// A static server for build-web/site/ on 127.0.0.1, as a plain static host serves it: the
// right types, gzip for whoever asks for it, an ETag that spares a second download.
// `node serve.mjs DIR [PORT]` prints the URL (PORT 0 or none: a free one); the browser test
// and the benchmark import serve().
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize, sep} from 'node:path';
import {gzipSync} from 'node:zlib';
import {createHash} from 'node:crypto';
import {pathToFileURL} from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.htm': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
};
const COMPRESSED = new Set(['.html', '.htm', '.js', '.mjs', '.wasm', '.css', '.json', '.webmanifest', '.svg']);

// Serves dir; resolves to {server, url, bytesSent()} once listening on 127.0.0.1:port.
export function serve(dir, port = 0) {
  let sent = 0;
  const cache = new Map();  // path -> {raw, gzip}
  const server = createServer(async (req, res) => {
    try {
      let path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
      if (path.endsWith('/')) path += 'index.html';
      const file = normalize(join(dir, path));
      if (file !== normalize(dir) && !file.startsWith(normalize(dir) + sep)) throw new Error('outside');
      let entry = cache.get(file);
      if (!entry) {
        const raw = await readFile(file);
        entry = {raw, gzip: COMPRESSED.has(extname(file)) ? gzipSync(raw, {level: 9}) : null,
                 etag: '"' + createHash('sha256').update(raw).digest('hex').slice(0, 32) + '"'};
        cache.set(file, entry);
      }
      const headers = {'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache',
                       'ETag': entry.etag};
      // What the browser holds already it keeps: the service worker's first caching included.
      if (req.headers['if-none-match'] === entry.etag) {
        res.writeHead(304, headers);
        res.end();
        return;
      }
      let body = entry.raw;
      if (entry.gzip && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        body = entry.gzip;
        headers['Content-Encoding'] = 'gzip';
        headers['Vary'] = 'Accept-Encoding';
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      sent += body.length;
    } catch (err) {
      res.writeHead(404, {'Content-Type': 'text/plain'});
      res.end('not found\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({server, url: `http://127.0.0.1:${server.address().port}/`, bytesSent: () => sent});
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const dir = process.argv[2];
  if (!dir) {
    console.error('usage: node serve.mjs DIR [PORT]');
    process.exit(2);
  }
  const {url} = await serve(dir, Number(process.argv[3] || 0));
  console.log(`ぽてりん: open ${url} in a browser on this machine (Ctrl+C stops the server)`);
}
