// INSTALL's fill on a slow network: the add-on's package is fetched while the bar fills, the bar
// never runs ahead of the bytes that came and the panel says how many have, in the user's
// language; a fetch cut short shows the failed state with "Try again", which fetches it afresh,
// and the install then goes on as on a fast network. Nothing is "Downloaded" before its bytes.
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {site, serve, browse, check} = require('./harness');

const pictures = path.join(__dirname, '../../build/web-pictures/install_fetch');
fs.mkdirSync(pictures, {recursive: true});
const name = 'glow_ores.mcpack';  // the second add-on's package
const whole = fs.readFileSync(path.join(site, 'assets', name));
const piece = 4096;
const pieces = (from, to) => {
  const out = [];
  for (let at = from; at < to; at += piece) out.push(whole.subarray(at, Math.min(at + piece, to)));
  return out;
};

// Each fetch of the package is answered by the next plan: undefined sends the file at once.
let plans = [], asked = 0;
let server;
before(async () => {
  server = await serve({answer: (n) => (n === name ? (asked++, plans.shift()) : undefined)});
});
after(() => server.close());

const until = (page, line, timeout = 60000) =>
  page.waitForFunction((l) => window.packdeckCheck && window.packdeckCheck(l) === '', {timeout, polling: 50}, line)
    .catch(async () => assert.fail(`${line}: ${await check(page, line)}`));

// What the install panel shows, read from the page's accessible layer: the bar's value and the
// line that says why INSTALL waits.
const panel = (page) => page.evaluate(() => {
  const bar = document.querySelector('#a11y [role=progressbar]');
  const texts = [...document.querySelectorAll('#a11y *')].map((e) => e.textContent || e.getAttribute('aria-label') || '');
  return {bar: bar ? Number(bar.getAttribute('aria-valuenow')) : null,
          line: texts.find((t) => /^Descargando|^La descarga/.test(t)) || null};
});

test('on a slow network INSTALL\'s bar follows the package\'s bytes, and a cut fetch is tried again', async (t) => {
  // First fetch: a third of the package, slowly, then the connection is cut. Second: it all.
  const third = Math.floor(whole.length / 3);
  plans = [{pieces: pieces(0, third), gap: 600, length: whole.length}, undefined];
  const {page, errors} = await browse(t, {lang: 'es-ES'});
  await page.goto(`${server.base}?ads=consent%3Dnone%2Cinterstitial%3Dnofill%2Cload-seconds%3D1%2Cvideo-seconds%3D3`);
  await until(page, 'expect panel s2');
  for (const line of ['tap MainController.LoadScene s3', 'expect panel s3', 'tap SelectMod.mod2', 'expect panel s6',
                      'tap MainController.LoadingFile', 'expect panel s16', 'tap MainController.showRewardedVideo'])
    await until(page, line);
  // The video plays its three seconds in the page's own time, then is closed.
  await new Promise((ok) => setTimeout(ok, 3500));
  await until(page, 'ad close');
  await until(page, 'expect panel s8');

  // The bar moves as the bytes come, never past them; the line counts them.
  const seen = [];
  for (let i = 0; i < 8; i++) {
    await new Promise((ok) => setTimeout(ok, 400));
    const p = await panel(page);
    seen.push(p);
    if (i === 3) await page.screenshot({path: path.join(pictures, 'fetching.png')});
    assert.ok(p.bar <= Math.ceil(100 * (server.sent[name] || 0) / whole.length) + 1, JSON.stringify(seen));
  }
  const bars = seen.map((p) => p.bar);
  t.diagnostic(`while fetching: ${JSON.stringify(seen)}`);
  assert.ok(bars[bars.length - 1] > bars[0], `the bar did not move: ${bars}`);
  assert.ok(bars[bars.length - 1] < 40, `the bar ran ahead of a third of the bytes: ${bars}`);
  assert.ok(seen.some((p) => /^Descargando: \d+ de 65 KB$/.test(p.line || '')), JSON.stringify(seen));
  assert.ok(new Set(seen.map((p) => p.line)).size > 1, 'the byte count did not move');

  // Cut: the failed state, the bar where it was, nothing downloaded.
  await until(page, 'expect shown "La descarga falló: revisa la conexión"', 30000);
  await until(page, 'expect shown "Reintentar"');
  const stopped = (await panel(page)).bar;
  await page.screenshot({path: path.join(pictures, 'failed.png')});
  assert.ok(stopped < 40);
  assert.deepEqual(await page.evaluate(() => window.packdeckDownloads || []), []);

  // Try again: fetched afresh, the fill goes on to INSTALL, and the install downloads it.
  await check(page, 'tap down.OpenFile1');
  await until(page, 'expect shown "INSTALL"', 30000);
  assert.equal(asked, 2);
  assert.ok((await panel(page)).bar >= stopped);
  assert.deepEqual(await page.evaluate(() => window.packdeckDownloads || []), [], 'downloaded before INSTALL');
  await check(page, 'tap down.OpenFile1');
  await page.waitForFunction((n) => (window.packdeckDownloads || []).some((d) => String(d).includes(n)), {timeout: 30000}, name);
  assert.equal(asked, 2, 'INSTALL used the package the fill fetched');
  assert.deepEqual(errors, []);
});
