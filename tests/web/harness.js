// The built site served on 127.0.0.1 the way a host serves it (the precompressed .br or .gz of a
// file with its Content-Encoding to a browser that asks for it, Brotli first), and a fresh
// Chromium to look at it.
// A test may hold a file back (a slow network) or answer with other bytes (a damaged download).
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const site = path.resolve(process.env.PACKDECK_WEB_DIR || path.join(root, 'build/web'));
const scripts = path.join(__dirname, 'scripts');
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json',
               '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.script': 'text/plain'};

// `hooks.answer(name)`: bytes to send for /name instead of the file, or a promise of them, or
// {pieces, gap, length} for a slow network (the pieces `gap` ms apart under a Content-Length of
// `length`, the whole of them by default: the connection is cut after them when that is more),
// or undefined for the file itself; `hooks.site`: another built site to serve. `sent` counts the
// bytes that went over the wire, per file name, and `coded` the encoding each last went out in.
async function serve(hooks = {}) {
  const sent = {}, coded = {};
  const served = hooks.site || site;
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://x');
    let file = url.pathname === '/' ? '/index.html' : decodeURIComponent(url.pathname);
    const dir = file.startsWith('/scripts/') ? scripts : served;
    if (file.startsWith('/scripts/')) file = file.slice('/scripts'.length);
    const full = path.join(dir, path.normalize(file));
    const name = path.basename(full);
    const other = hooks.answer && await hooks.answer(name);
    if (other === null) return req.socket.destroy();
    if (other && other.pieces) {
      const given = other.pieces.reduce((n, p) => n + p.length, 0), whole = other.length || given;
      res.writeHead(200, {'Content-Type': types[path.extname(full)] || 'application/octet-stream', 'Content-Length': whole,
                          'Cache-Control': 'no-store'});
      for (const piece of other.pieces) {
        await new Promise((ok) => setTimeout(ok, other.gap));
        res.write(piece);
        sent[name] = (sent[name] || 0) + piece.length;
      }
      return whole > given ? req.socket.destroy() : res.end();
    }
    if (other === undefined && (!full.startsWith(dir) || !fs.existsSync(full) || !fs.statSync(full).isFile())) {
      res.writeHead(404).end();
      return;
    }
    const headers = {'Content-Type': types[path.extname(full)] || 'application/octet-stream'};
    // As a host does: the file's date, and an unchanged file answered without its bytes, so the
    // service worker's copy of what the page has just fetched costs no second download.
    if (other === undefined) {
      const modified = fs.statSync(full).mtime.toUTCString();
      headers['Last-Modified'] = modified;
      headers['Cache-Control'] = 'no-cache';
      const since = req.headers['if-modified-since'];
      if (since && Date.parse(since) >= Date.parse(modified)) {
        res.writeHead(304, headers).end();
        return;
      }
    }
    let body;
    if (other !== undefined) {
      body = other;
    } else {
      const accepts = req.headers['accept-encoding'] || '';
      const packed = [['br', '.br'], ['gzip', '.gz']].find(([coding, ext]) =>
        new RegExp(`\\b${coding}\\b`).test(accepts) && fs.existsSync(full + ext));
      if (packed) headers['Content-Encoding'] = packed[0];
      if (fs.existsSync(full + '.gz')) headers['Vary'] = 'Accept-Encoding';
      body = fs.readFileSync(packed ? full + packed[1] : full);
    }
    headers['Content-Length'] = body.length;
    sent[name] = (sent[name] || 0) + body.length;
    coded[name] = headers['Content-Encoding'] || 'identity';
    res.writeHead(200, headers);
    res.end(body);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {server, sent, coded, base: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
}

// A fresh browser with a profile of its own; `lang` is the language it reports to pages.
async function browse(t, {lang = 'en-US', viewport} = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'packdeck-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--lang=${lang}`, `--accept-lang=${lang}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                          headless: true, userDataDir: profile, args});
  t.after(async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  const page = await browser.newPage();
  if (viewport) await page.emulate({viewport, userAgent: (await browser.userAgent()).replace('Headless', '')});
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  return {browser, page, errors};
}

async function play(page, base, script, ads) {
  const query = new URLSearchParams({script: `scripts/${script}`});
  if (ads) query.set('ads', ads);
  await page.goto(`${base}?${query}`);
  await page.waitForFunction(() => window.packdeckResult, {timeout: 120000});
  return page.evaluate(() => window.packdeckResult);
}

const check = (page, line) => page.evaluate((l) => window.packdeckCheck(l), line);

module.exports = {site, serve, browse, play, check};
