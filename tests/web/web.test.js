// The web app in a real browser: Debian's Chromium, headless, with a phone's viewport and touch,
// driven over its DevTools protocol. The page plays the scripts in scripts/ (?script=) and
// leaves its result in window.packdeckResult; downloads land in a folder of the test's own.
// Usage: node --test tests/web/   (PACKDECK_WEB_DIR: the built site, default build/web)
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const {promisify} = require('node:util');
const execFile = promisify(require('node:child_process').execFile);
const puppeteer = require('puppeteer-core');
const pictures = require('./pictures');

const root = path.resolve(__dirname, '../..');
const site = path.resolve(process.env.PACKDECK_WEB_DIR || path.join(root, 'build/web'));
const scripts = path.join(__dirname, 'scripts');
const assets = path.join(site, '..', 'default', 'product', 'assets');
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json',
               '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.script': 'text/plain'};
let server, base, online = true;

// The site, and the scripts under /scripts/, on 127.0.0.1 only. `online` false answers nothing.
before(async () => {
  server = http.createServer((req, res) => {
    if (!online) return req.socket.destroy();
    const url = new URL(req.url, 'http://x');
    let file = url.pathname === '/' ? '/index.html' : decodeURIComponent(url.pathname);
    const dir = file.startsWith('/scripts/') ? scripts : site;
    if (file.startsWith('/scripts/')) file = file.slice('/scripts'.length);
    const full = path.join(dir, path.normalize(file));
    if (!full.startsWith(dir) || !fs.existsSync(full) || !fs.statSync(full).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(full)] || 'application/octet-stream'});
    fs.createReadStream(full).pipe(res);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  base = `http://127.0.0.1:${server.address().port}/`;
});
after(() => server.close());

const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

// A fresh browser with a profile of its own; `lang` is the language it reports to pages.
async function browse(t, {lang = 'en-US', viewport = phone} = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'packdeck-chromium-'));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'packdeck-downloads-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--lang=${lang}`, `--accept-lang=${lang}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                          headless: true, userDataDir: profile, args});
  t.after(async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
    fs.rmSync(downloads, {recursive: true, force: true});
  });
  const page = await browser.newPage();
  await page.emulate({viewport, userAgent: (await browser.userAgent()).replace('Headless', '')});
  const cdp = await page.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  return {browser, page, downloads, errors};
}

async function play(page, script, ads) {
  const query = new URLSearchParams({script: `scripts/${script}`});
  if (ads) query.set('ads', ads);
  await page.goto(`${base}?${query}`);
  await page.waitForFunction(() => window.packdeckResult, {timeout: 120000});
  return page.evaluate(() => window.packdeckResult);
}

async function started(page) {
  await page.waitForFunction(() => window.packdeckStarted, {timeout: 60000});
}

const check = (page, line) => page.evaluate((l) => window.packdeckCheck(l), line);

async function downloaded(dir, name) {
  const file = path.join(dir, name);
  for (let i = 0; i < 100 && !fs.existsSync(file); i++) await new Promise((ok) => setTimeout(ok, 100));
  return fs.readFileSync(file);
}

test('start-up through the consent dialog reaches the menu, and a reload keeps the answer', async (t) => {
  const {page, errors} = await browse(t);
  assert.deepEqual(await play(page, 'consent_to_menu.script', 'consent=gdpr'), {status: 0, line: 0, message: ''});
  // The answer is written back to IndexedDB after the frame that kept it.
  await page.waitForFunction(() => Module.packdeckStorage && Module.packdeckStorage.flushes > 0 && !Module.packdeckStorage.busy);
  assert.deepEqual(await play(page, 'kept_consent.script', 'consent=gdpr'), {status: 0, line: 0, message: ''});
  assert.deepEqual(errors, []);
});

// A write-back the browser refuses (a full quota): IndexedDB throws on every write and removal
// in one visit; the user is told in their language, and the next visit still has the answer an
// earlier visit kept.
for (const [lang, notice] of [['en-US', 'Storage is full: your latest changes could not be kept'],
                              ['ar', 'مساحة التخزين ممتلئة: تعذّر حفظ آخر تغييراتك']]) {
  test(`a full storage says so (${lang}) and keeps the earlier copy`, async (t) => {
    const {browser, page} = await browse(t, {lang});
    assert.deepEqual(await play(page, 'consent_to_menu.script', 'consent=gdpr'), {status: 0, line: 0, message: ''});
    await page.waitForFunction(() => Module.packdeckStorage && Module.packdeckStorage.flushes > 0 && !Module.packdeckStorage.busy);

    const full = await browser.newPage();
    await full.evaluateOnNewDocument(() => {
      const refuse = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
      IDBObjectStore.prototype.put = refuse;
      IDBObjectStore.prototype.delete = refuse;
    });
    // The dialog again (the answer forgotten at start), answered the other way: a new answer to keep.
    await full.goto(`${base}?ads=${encodeURIComponent('consent=gdpr,consent-record=forget')}`);
    await started(full);
    await full.waitForFunction(() => window.packdeckCheck('expect log "Consent form opened"') === '', {timeout: 60000});
    assert.equal(await check(full, 'consent reject'), '');
    await full.waitForFunction((n) => window.packdeckCheck(`expect shown "${n}"`) === '', {timeout: 60000}, notice);
    assert.match((await full.evaluate(() => Module.packdeckStorage.failures))[0], /quota/i);
    await full.close();

    assert.deepEqual(await play(page, 'kept_consent.script', 'consent=gdpr'), {status: 0, line: 0, message: ''});
  });
}

// ---- the consent tool's page API, __tcfapi, for the page and the frames in it ----

const decodeTc = (tc) => JSON.parse(require('node:child_process').execFileSync(
  process.execPath, [path.join(root, 'tools/tcf_decode/decode.js'), tc], {encoding: 'utf8'}));

// An ad's frame of another origin (sandboxed: an opaque one): it finds the page API by walking up
// to the window that holds the __tcfapiLocator frame and speaks to it by postMessage only. It
// keeps every answer by callId, and the event statuses its listener hears.
const adFrame = `<script>
  let cmp = null;
  for (let frame = window; ; frame = frame.parent) {
    try { if (frame.frames['__tcfapiLocator']) { cmp = frame; break; } } catch (e) {}
    if (frame === window.top) break;
  }
  window.found = cmp !== null && cmp !== window;
  window.answers = {};
  window.events = [];
  addEventListener('message', (e) => {
    const text = typeof e.data === 'string';
    const r = (text ? JSON.parse(e.data) : e.data).__tcfapiReturn;
    if (!r) return;
    (answers[r.callId] = answers[r.callId] || []).push(Object.assign({text}, r));
    if (r.callId === 'listen') events.push(r.returnValue.eventStatus);
  });
  window.ask = (command, callId, {parameter, text} = {}) => {
    const m = {__tcfapiCall: {command, version: 2, parameter, callId}};
    cmp.postMessage(text ? JSON.stringify(m) : m, '*');
  };
  if (window.found) ask('addEventListener', 'listen');
</scr` + `ipt>`;

// Before any script of the page: the ad's frame, a listener of the page's own, and one that throws
// (a faulty ad script must break neither the others nor the app).
async function withAdFrame(page) {
  await page.evaluateOnNewDocument((html) => {
    if (window !== window.top) return;
    window.tcfEvents = [];
    document.addEventListener('DOMContentLoaded', () => {
      window.__tcfapi('ping', 2, (p) => { window.firstPing = p; });
      window.__tcfapi('addEventListener', 2, (d, ok) => window.tcfEvents.push(Object.assign({ok}, d)));
      window.__tcfapi('addEventListener', 2, () => { throw new Error('a faulty listener'); });
      const frame = document.createElement('iframe');
      frame.name = 'ad';
      frame.sandbox = 'allow-scripts';
      frame.srcdoc = html;
      document.body.appendChild(frame);
    });
  }, adFrame);
}

// The ad frame of the page's current document (a reload makes a new one).
const adOf = (page) => page.frames().find((f) => f.name() === 'ad' && !f.isDetached());

// Polls the ad frame until `probe` (run in it) gives something.
async function fromAd(page, probe, arg, what) {
  for (let i = 0; i < 600; i++) {
    const ad = adOf(page);
    const got = ad && await ad.evaluate(probe, arg).catch(() => undefined);
    if (got) return got;
    await new Promise((ok) => setTimeout(ok, 100));
  }
  throw new Error(`the ad frame never had ${what}`);
}

// The ad frame's call by postMessage and its first answer.
async function ask(page, command, callId, options) {
  await adOf(page).evaluate((c, id, o) => window.ask(c, id, o), command, callId, options || {});
  return fromAd(page, (id) => window.answers[id] && window.answers[id][0], callId, `an answer to ${command}`);
}
const adEvents = (page) => adOf(page).evaluate(() => window.events.filter(Boolean));
const waitForAdEvent = (page, status) => fromAd(page, (s) => window.events.includes(s), status, `the event ${status}`);
const tcfapi = (page, command, parameter) =>
  page.evaluate((c, p) => new Promise((ok) => window.__tcfapi(c, 2, (d, success) => ok([d, success]), p)), command, parameter);

test('__tcfapi follows the consent dialog for the page and, by postMessage, for an ad frame of another origin', async (t) => {
  const {page, errors} = await browse(t);
  await withAdFrame(page);
  const ads = encodeURIComponent('consent=gdpr,load-seconds=2');
  await page.goto(`${base}?ads=${ads}`);
  const stub = await page.evaluate(() => window.firstPing);
  assert.equal(await adOf(page).evaluate(() => window.found), true, 'the locator is found');

  await started(page);
  await page.waitForFunction(() => window.packdeckCheck('expect log "Consent form opened"') === '', {timeout: 60000});
  await waitForAdEvent(page, 'cmpuishown');
  const open = (await ask(page, 'ping', 'ping-open')).returnValue;
  const shown = await ask(page, 'getTCData', 'data-open');
  assert.equal(await check(page, 'consent accept'), '');
  await waitForAdEvent(page, 'useractioncomplete');
  const closed = (await ask(page, 'ping', 'ping-closed')).returnValue;

  // What ping says through the dialog's life.
  assert.equal(stub.cmpLoaded, false, 'before the app runs');  // as the page's first scripts see it
  assert.equal(stub.cmpStatus, 'stub');
  assert.deepEqual([open.cmpLoaded, open.cmpStatus, open.gdprApplies, open.displayStatus], [true, 'loaded', true, 'visible']);
  assert.deepEqual([closed.cmpStatus, closed.gdprApplies, closed.displayStatus], ['loaded', true, 'hidden']);
  assert.equal(open.cmpId, 4095);
  // While the dialog is up: a string of what it discloses, nothing consented to yet.
  assert.equal(shown.returnValue.eventStatus, 'cmpuishown');
  const disclosed = decodeTc(shown.returnValue.tcString);
  assert.deepEqual(disclosed.purposeConsents, []);
  assert.deepEqual(disclosed.vendorLegitimateInterests, disclosed.vendorsDisclosed);
  assert.ok(disclosed.purposeLegitimateInterests.length > 0);

  // The answer, asked for as JSON text, comes back as text, and decodes to the answer given.
  const answer = await ask(page, 'getTCData', 'data-text', {text: true});
  assert.equal(answer.text, true);
  assert.equal(answer.success, true);
  const tc = answer.returnValue;
  assert.deepEqual([tc.gdprApplies, tc.eventStatus, tc.cmpStatus], [true, 'useractioncomplete', 'loaded']);
  const decoded = decodeTc(tc.tcString);
  assert.equal(decoded.cmpId, tc.cmpId);
  assert.deepEqual(decoded.purposeConsents, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], 'an accepted form consents to every purpose');
  assert.deepEqual(decoded.purposeConsents, Object.keys(tc.purpose.consents).map(Number));
  assert.deepEqual(decoded.vendorConsents, Object.keys(tc.vendor.consents).map(Number));
  assert.deepEqual((await tcfapi(page, 'getTCData'))[0], tc, 'the page and the frame hear the same');

  // Both listeners heard the dialog shown, then the answer; the page's own has its id.
  assert.deepEqual(await adEvents(page), ['cmpuishown', 'useractioncomplete']);
  const mine = await page.evaluate(() => window.tcfEvents);
  assert.deepEqual(mine.map((e) => e.eventStatus).filter(Boolean), ['cmpuishown', 'useractioncomplete']);
  assert.ok(mine.every((e) => e.ok && e.listenerId === mine[0].listenerId));
  assert.equal((await tcfapi(page, 'removeEventListener', mine[0].listenerId))[0], true);
  assert.equal((await tcfapi(page, 'removeEventListener', mine[0].listenerId))[0], false, 'a listener is removed once');
  assert.equal((await tcfapi(page, 'getTCData', [1, 2]))[1], true, "getTCData's deprecated vendor ids are ignored");

  // Malformed messages get no answer and break nothing; the next good call is answered.
  const ad = adOf(page);
  await ad.evaluate(() => {
    for (const m of ['garbage', '{"__tcfapiCall":', '{"__tcfapiCall":{"command":["ping"],"callId":"bad-text"}}', 42, null,
                     {__tcfapiCall: null}, {__tcfapiCall: 'ping'}, {__tcfapiCall: {command: 5, callId: 'bad-command'}},
                     {__tcfapiCall: {command: 'ping'}}, {__tcfapiCall: {command: 'ping', callId: {}}},
                     {__tcfapiReturn: {callId: 'bad-return', success: true}}])
      window.top.postMessage(m, '*');
  });
  assert.equal((await ask(page, 'ping', 'after-garbage')).success, true);
  assert.deepEqual(await ad.evaluate(() => Object.keys(window.answers).sort()),
                   ['after-garbage', 'data-open', 'data-text', 'listen', 'ping-closed', 'ping-open'], 'only the good calls are answered');
  assert.equal((await ask(page, 'nosuchcommand', 'unknown')).success, false, 'a well-formed unknown command fails');
  const listenerId = (await ad.evaluate(() => window.answers.listen[0].returnValue.listenerId));
  assert.equal((await ask(page, 'removeEventListener', 'remove', {parameter: listenerId})).returnValue, true);
  assert.ok(errors.every((e) => /a faulty listener/.test(e)), errors.join('\n'));

  // A later visit with the kept answer: no dialog, the data loaded as it was.
  await page.waitForFunction(() => Module.packdeckStorage && Module.packdeckStorage.flushes > 0 && !Module.packdeckStorage.busy);
  await page.goto(`${base}?ads=${ads}`);
  await waitForAdEvent(page, 'tcloaded');
  const kept = (await ask(page, 'getTCData', 'data-kept')).returnValue;
  assert.equal(kept.tcString, tc.tcString);
  assert.equal((await ask(page, 'ping', 'ping-kept')).returnValue.displayStatus, 'disabled', 'the kept answer needs no dialog');
  assert.deepEqual(await adEvents(page), ['tcloaded']);
});

// Where the TCF does not apply, the data says so and no more, whatever dialog the zone shows;
// where the tool never learned whether it applies, ping says it is in error and nothing else answers.
const notApplying = {gdprApplies: false, tcfPolicyVersion: 4, cmpId: 4095, cmpVersion: 1};
for (const [ads, ready, ping, tcData] of [
  ['consent=none', 'Ad network: started', {gdprApplies: false, cmpStatus: 'loaded', displayStatus: 'disabled'}, notApplying],
  ['consent=ccpa', 'Consent form opened', {gdprApplies: false, cmpStatus: 'loaded', displayStatus: 'disabled'}, notApplying],
  ['consent=gdpr,consent-request=fail:2', 'Ad network: started', {gdprApplies: undefined, cmpStatus: 'error', displayStatus: 'hidden'}, 'no answer'],
]) {
  test(`__tcfapi with ${ads}`, async (t) => {
    const {page} = await browse(t);
    await withAdFrame(page);
    await page.goto(`${base}?ads=${encodeURIComponent(ads)}`);
    await started(page);
    await page.waitForFunction((l) => window.packdeckCheck(`expect log "${l}"`) === '', {timeout: 60000}, ready);
    const said = (await tcfapi(page, 'ping'))[0];
    assert.deepEqual({gdprApplies: said.gdprApplies, cmpStatus: said.cmpStatus, displayStatus: said.displayStatus}, ping);
    if (ads.includes('ccpa')) assert.equal(await check(page, 'consent accept'), '');
    const data = await page.evaluate(() => new Promise((ok) => {
      window.__tcfapi('getTCData', 2, (d) => ok(d));
      setTimeout(() => ok('no answer'), 1000);
    }));
    assert.deepEqual(data, tcData);
    const heard = await page.evaluate(() => window.tcfEvents);
    assert.ok(heard.every((e) => e.eventStatus === undefined), 'no TCF event where it does not apply');
    if (tcData !== 'no answer') assert.deepEqual(heard.at(-1), Object.assign({ok: true, listenerId: heard[0].listenerId}, tcData));
  });
}

// While the figure turns only the changed rectangle reaches the canvas, frame after frame; the
// canvas then holds what a whole drawing of the same moment gives, pixel for pixel, at the
// device's pixel ratio.
test('a turning figure drawn a rectangle at a time leaves the canvas as a whole drawing', async (t) => {
  const {page, errors} = await browse(t);
  assert.deepEqual(await play(page, 'figure_turns.script', 'consent=none,interstitial=nofill'), {status: 0, line: 0, message: ''});
  const draws = [];
  for (let i = 0; i < 3; i++) {
    await new Promise((ok) => setTimeout(ok, 300));
    // One task: no frame runs between the two readings.
    const r = await page.evaluate(() => {
      const canvas = Module.canvas, ctx = canvas.getContext('2d');
      const last = Module.packdeckPresented;
      const before = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      Module.ccall('packdeck_repaint', null, [], []);
      const after = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      let differ = 0, first = -1;
      for (let k = 0; k < before.length; k++)
        if (before[k] !== after[k]) { differ++; if (first < 0) first = k >> 2; }
      return {width: canvas.width, height: canvas.height, css: [innerWidth, innerHeight], ratio: devicePixelRatio,
              draws: Module.packdeckDraws, last, whole: Module.packdeckPresented, differ, at: first < 0 ? null : [first % canvas.width, Math.floor(first / canvas.width)]};
    });
    assert.deepEqual([r.width, r.height], [r.css[0] * r.ratio, r.css[1] * r.ratio]);
    assert.ok(r.last.w * r.last.h < r.width * r.height / 4, `a frame put ${JSON.stringify(r.last)} on the canvas`);
    assert.deepEqual(r.whole, {x: 0, y: 0, w: r.width, h: r.height});
    assert.deepEqual({differ: r.differ, at: r.at}, {differ: 0, at: null});
    draws.push(r.draws);
  }
  assert.ok(draws[0] < draws[1] && draws[1] < draws[2], `the figure turned between the readings: ${draws}`);
  assert.deepEqual(errors, []);
});

test('a failing line reports its number and why, as the desktop exits 1', async (t) => {
  const {page} = await browse(t);
  const r = await play(page, 'kept_consent.script', 'consent=gdpr');  // nothing kept in a fresh profile
  assert.equal(r.status, 1);
  assert.equal(r.line, 4);
  assert.match(r.message, /kept_consent\.script:4/);
});

test('INSTALL hands the packaged file to the browser as a download, byte for byte', async (t) => {
  const {page, downloads} = await browse(t);
  const r = await play(page, 'install.script', 'consent=none,interstitial=nofill,load-seconds=1,video-seconds=3');
  assert.deepEqual(r, {status: 0, line: 0, message: ''});
  const got = await downloaded(downloads, 'glow_ores.mcpack');
  assert.ok(got.equals(fs.readFileSync(path.join(assets, 'glow_ores.mcpack'))), 'the download is the packaged file');
});

test('a skin saved after a video leaves as a download of its picture, and the notice says downloads', async (t) => {
  const {page, downloads} = await browse(t);
  const r = await play(page, 'skin_save.script', 'consent=none,interstitial=nofill,load-seconds=1,video-seconds=3');
  assert.deepEqual(r, {status: 0, line: 0, message: ''});
  const name = 'skin_ninja_customslim.png';
  const got = await downloaded(downloads, name);
  assert.ok(got.equals(fs.readFileSync(path.join(assets, name))), 'the download is the packaged picture');
});

test('the browser language Arabic gives the Arabic texts', async (t) => {
  const {page} = await browse(t, {lang: 'ar'});
  assert.equal(await page.evaluate(() => navigator.language), 'ar');
  assert.deepEqual(await play(page, 'arabic.script', 'consent=none'), {status: 0, line: 0, message: ''});
});

test("the browser's Back is the app's back key, and a real tap reaches a button", async (t) => {
  const {page} = await browse(t);
  assert.deepEqual(await play(page, 'menu.script', 'consent=none,interstitial=nofill'), {status: 0, line: 0, message: ''});
  await page.goBack();
  await page.waitForFunction(() => window.packdeckCheck('expect panel s2') === '', {timeout: 10000});
  assert.equal(await page.evaluate(() => location.search.includes('script=')), true, 'the page stays');
  // The menu's first button ("Add-ons"), by touch, where the 9:16 canvas shows it in the viewport.
  await page.touchscreen.tap(195, 331);
  await page.waitForFunction(() => window.packdeckCheck('expect panel s3') === '', {timeout: 10000});
});

test('after one visit the app starts with no network', async (t) => {
  const {page} = await browse(t);
  await page.goto(base);
  await started(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null || (location.reload(), false),
                             {timeout: 30000}).catch(() => {});
  online = false;
  t.after(() => { online = true; });
  await page.setOfflineMode(true);
  await page.reload();
  await started(page);
  assert.equal(await page.evaluate(() => window.packdeckLoadFailure), undefined);
});

test('a product file that does not load is said on the page, not a blank canvas', async (t) => {
  const {page} = await browse(t);
  await page.setRequestInterception(true);
  page.on('request', (r) => (r.url().endsWith('packdeck.data') ? r.respond({status: 404, body: ''}) : r.continue()));
  await page.goto(base);
  await page.waitForFunction(() => document.querySelector('#loading.failed'), {timeout: 30000});
  assert.match(await page.evaluate(() => document.getElementById('loading').textContent), /could not load/);
});

// The web's screens beside the desktop's headless pictures of them, from one script with the same
// ads and timings. 360x640 CSS pixels at 3 device pixels each is the desktop's 1080x1920 canvas,
// so neither side is scaled. The same fonts and pictures go through another rasteriser here
// (WebGL), so edges land up to a pixel apart; what differs beyond that is bounded. Measured: at
// most 0.04 % for the right screen; a mirrored layout 1.4 % or more, a missing banner 7 %, the
// nearest other screen 3.7 %, a blank canvas 40 %. The side-by-side pictures (web, desktop,
// difference) land in build/web-pictures/LANG/.
const pictureAds = 'consent=gdpr,interstitial=nofill,load-seconds=1,video-seconds=3';
const pictureViewport = {width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const channelThreshold = 16;  // of 255
const differingBound = 0.005;  // share of the picture's pixels
const packdeck = process.env.PACKDECK_BIN || path.join(site, '..', 'default', 'packdeck');
const picturesOut = path.join(site, '..', 'web-pictures');

// One language of each writing system the app shows: Latin, Cyrillic, Arabic (right to left).
for (const lang of ['en-US', 'ru', 'ar']) {
  test(`the web's screens are the desktop's headless pictures of them (${lang})`, async (t) => {
    const desktopDir = fs.mkdtempSync(path.join(os.tmpdir(), 'packdeck-desktop-'));
    t.after(() => fs.rmSync(desktopDir, {recursive: true, force: true}));
    const shots = path.join(desktopDir, 'shots');
    const desktop = execFile(packdeck, ['--headless', '--script', path.join(scripts, 'pictures.script'),
                                        '--screenshots', shots, '--ads', pictureAds, '--lang', lang,
                                        '--text-variant', 'download',  // the page's own hints
                                        '--data-dir', path.join(desktopDir, 'data'),
                                        '--gallery-dir', path.join(desktopDir, 'gallery')]);
    const {page} = await browse(t, {lang, viewport: pictureViewport});
    assert.deepEqual(await play(page, 'pictures.script', pictureAds), {status: 0, line: 0, message: ''});
    await desktop;  // a failing line rejects, with the desktop's message
    const web = await page.evaluate(() => Object.fromEntries(Object.entries(window.packdeckShots || {}).map(([name, png]) => {
      let text = '';
      for (let i = 0; i < png.length; i += 0x8000) text += String.fromCharCode.apply(null, png.subarray(i, i + 0x8000));
      return [name, btoa(text)];
    })));
    const names = fs.readdirSync(shots).filter((f) => f.endsWith('.png')).map((f) => f.slice(0, -4)).sort();
    assert.ok(names.length >= 6);
    assert.deepEqual(Object.keys(web).sort(), names);

    const out = path.join(picturesOut, lang);
    fs.rmSync(out, {recursive: true, force: true});
    fs.mkdirSync(out, {recursive: true});
    const webPictures = names.map((n) => pictures.decode(Buffer.from(web[n], 'base64')));
    const desktopPictures = names.map((n) => pictures.decode(fs.readFileSync(path.join(shots, `${n}.png`))));
    const rows = names.map((name, i) => {
      const a = webPictures[i], b = desktopPictures[i];
      assert.deepEqual([a.width, a.height], [b.width, b.height], `${name}: the web's picture size`);
      const figure = pictures.compare(a, b, channelThreshold);
      fs.writeFileSync(path.join(out, `${name}.png`), pictures.sideBySide(a, b, figure.marks));
      // The nearest other screen: how far a wrong pairing lies beyond the bound.
      const other = Math.min(...desktopPictures.filter((_, j) => j !== i)
                                               .map((o) => pictures.compare(a, o, channelThreshold).share));
      return {name, ...figure, other};
    });
    const percent = (x) => `${(100 * x).toFixed(3)} %`;
    t.diagnostic(`${lang}: web beside desktop at ${webPictures[0].width}x${webPictures[0].height}, channels off by more ` +
                 `than ${channelThreshold}; bound ${percent(differingBound)} differing; pictures in ${out}`);
    t.diagnostic(`${'screen'.padEnd(15)} ${'differing'.padStart(9)} ${'edges'.padStart(7)} ${'mean |d|'.padStart(8)} ` +
                 `${'nearest other'.padStart(13)}  where (x,y wxh)`);
    for (const r of rows) {
      const where = r.box ? `${r.box.x},${r.box.y} ${r.box.w}x${r.box.h}` : '-';
      t.diagnostic(`${r.name.padEnd(15)} ${percent(r.share).padStart(9)} ${percent(r.edges).padStart(7)} ` +
                   `${r.mean.toFixed(2).padStart(8)} ${percent(r.other).padStart(13)}  ${where}`);
    }
    for (const r of rows) assert.ok(r.share < differingBound, `${r.name}: ${percent(r.share)} of the pixels differ`);
  });
}
