// The user's data in the browser: the consent answer across tabs of one profile, a storage quota
// that is really full, who is asked for consent, a script from another site, and what is kept in
// IndexedDB. Debian's Chromium, headless, over its DevTools protocol, as in web.test.js.
// Usage: node --test tests/web/   (PACKDECK_WEB_DIR: the built site, default build/web)
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const puppeteer = require('puppeteer-core');
const {serve} = require('./harness');

let server, base, elsewhere, elsewhereBase;

// The site and its scripts on one port; another site, which lets any page read its script, on
// another port (another origin).
before(async () => {
  server = await serve();
  elsewhere = http.createServer((req, res) => {
    res.writeHead(200, {'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*'});
    res.end('wait 10.3\nwait 2\nconsent accept\n');
  });
  await new Promise((ok) => elsewhere.listen(0, '127.0.0.1', ok));
  base = server.base;
  elsewhereBase = `http://127.0.0.1:${elsewhere.address().port}/`;
});
after(() => { server.close(); elsewhere.close(); });

const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

// One browser with a profile of its own; tab() opens another tab of it, restart() closes the
// browser and starts it again on the same profile (a later session of the same user).
async function browse(t, {lang = 'en-US'} = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'packdeck-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--lang=${lang}`, `--accept-lang=${lang}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const session = {};
  const launch = async () => {
    session.browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                              headless: true, userDataDir: profile, args});
    session.cdp = await session.browser.target().createCDPSession();
    session.userAgent = (await session.browser.userAgent()).replace('Headless', '');
  };
  await launch();
  t.after(async () => {
    await session.browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  // Each tab in a window of its own, so that every one is on screen and runs its loop (a tab
  // behind another gets no animation frames), as two tabs side by side.
  const tab = async () => {
    const {targetId} = await session.cdp.send('Target.createTarget', {url: 'about:blank', newWindow: true});
    const page = await (await session.browser.waitForTarget((target) => target._targetId === targetId)).page();
    await page.emulate({viewport: phone, userAgent: session.userAgent});
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(String(e)));
    return page;
  };
  const restart = async () => {
    await session.browser.close();
    await launch();
  };
  return {tab, restart};
}

const check = (page, line) => page.evaluate((l) => window.packdeckCheck(l), line);
// Until the script line holds in the running app.
const until = (page, line, timeout = 60000) =>
  page.waitForFunction((l) => window.packdeckCheck && window.packdeckCheck(l) === '', {timeout}, line);
// Until the start is past the consent question: the dialog is up, or the ads started without it.
const asked = async (page) => {
  await page.waitForFunction(() => window.packdeckCheck && (window.packdeckCheck('expect log "Consent form opened"') === '' ||
                                   window.packdeckCheck('expect log "Ad network: started"') === ''), {timeout: 60000});
  return (await check(page, 'expect log "Consent form opened"')) === '';
};
async function open(page, ads) {
  await page.goto(ads === undefined ? base : `${base}?ads=${encodeURIComponent(ads)}`);
  await page.waitForFunction(() => window.packdeckStarted, {timeout: 60000});
}
// Until every change of the tab is written back (or refused).
const settled = (page, timeout = 30000) => page.waitForFunction(
  () => Module.packdeckStorage && !Module.packdeckStorage.busy && !Module.packdeckStorage.changed &&
        Object.keys(Module.packdeckStorage.pending || {}).length === 0,
  {timeout});
// Until the page API tells what is wanted (it follows the app at the next frame).
async function eventually(probe, want, what) {
  for (let i = 0; i < 100; i++) {
    if ((await probe()) === want) return;
    await new Promise((ok) => setTimeout(ok, 100));
  }
  assert.fail(what);
}
// What the page API tells a caller now: whether any purpose is consented to.
const consented = (page) => page.evaluate(() => new Promise((ok) => __tcfapi('getTCData', 2, (d) =>
  ok(Object.values((d && d.purpose && d.purpose.consents) || {}).some(Boolean)))));
// The records in the page's IndexedDB, by key.
const stored = (page) => page.evaluate(() => new Promise((ok, fail) => {
  const req = indexedDB.open('/data');
  req.onerror = () => fail(req.error);
  req.onsuccess = () => {
    const db = req.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) return ok([]);
    const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
    keys.onsuccess = () => ok(keys.result.map(String));
  };
}));
// A file the delivery writes: beside the target, then renamed into place.
const deliver = (page, name) => page.evaluate((n) => {
  FS.writeFile(`/data/.packdeck-${n}.Ab12Cd.packdeck-tmp`, new Uint8Array(4096));
  FS.rename(`/data/.packdeck-${n}.Ab12Cd.packdeck-tmp`, `/data/${n}`);
  Module.ccall('packdeck_wake', null, [], []);
}, name);

// ---- the consent answer across tabs ----

// Two tabs whose consent tools ask in two zones (so neither takes up the other's answer): A
// answers first, B later. A then writes something else (an add-on delivered): it writes back only
// that, never its own older answer over B's.
test('the latest answer stands: an older tab writes back only what it changed, never over a newer answer', async (t) => {
  const {tab} = await browse(t);
  const a = await tab(), b = await tab();
  await open(a, 'consent=gdpr');
  await open(b, 'consent=ccpa');
  await until(a, 'expect log "Consent form opened"');
  await until(b, 'expect log "Consent form opened"');
  assert.equal(await check(a, 'consent accept'), '');
  await settled(a);
  assert.equal(await check(b, 'consent reject'), '');
  await settled(b);
  await deliver(a, 'block_raiders.mcaddon');
  await settled(a);
  // The next visit holds B's refusal, and no answer was made for the user in A's zone.
  const c = await tab();
  await open(c, 'consent=ccpa');
  assert.equal(await asked(c), false, "B's answer stands: the next visit is not asked");
  assert.equal(await consented(c), false);
  assert.deepEqual(await stored(c), ['/data/IABTCF_consent.txt'], 'only the answer is stored');
  const d = await tab();
  await open(d, 'consent=gdpr');
  await until(d, 'expect log "Consent form opened"');
  assert.deepEqual([...a.errors, ...b.errors, ...c.errors, ...d.errors], []);
});

test("the dialog's outcome in one tab is the outcome in every open tab", async (t) => {
  const {tab} = await browse(t);
  const a = await tab(), b = await tab();
  await open(a, 'consent=gdpr');
  await open(b, 'consent=gdpr');
  await until(a, 'expect log "Consent form opened"');
  await until(b, 'expect log "Consent form opened"');
  assert.equal(await check(a, 'consent accept'), '');
  // B's dialog closes with A's answer, which B's page API then tells, and the app goes on.
  await until(b, 'expect log "consent PERSONALIZED, as answered in another tab"');
  assert.match(await check(b, 'consent reject'), /no consent dialog/);
  await eventually(() => consented(b), true, "B's page API tells A's answer");
  await until(b, 'expect log "Ad network: started"');
  await until(b, 'expect panel s2', 30000);
});

// ---- a storage quota that is full ----

// The quota is the browser's own (Chromium sizes an origin's storage when a session first uses
// it, so the override is set at the start of a later session, before the page opens).
test('a full quota says so in the language of the user, keeps the earlier answer and tries the write again later', async (t) => {
  const {tab, restart} = await browse(t, {lang: 'ar'});
  const notice = 'مساحة التخزين ممتلئة: تعذّر حفظ آخر تغييراتك';
  const first = await tab();
  await open(first, 'consent=gdpr');
  await until(first, 'expect log "Consent form opened"');
  assert.equal(await check(first, 'consent accept'), '');
  await settled(first);

  await restart();
  const origin = new URL(base).origin;
  const quota = await (await tab()).target().createCDPSession();
  await quota.send('Storage.overrideQuotaForOrigin', {origin, quotaSize: 4096});
  // Another zone asks its own question: a new answer to keep, which does not fit.
  const full = await tab();
  await open(full, 'consent=ccpa');
  await until(full, 'expect log "Consent form opened"');
  assert.equal(await check(full, 'consent reject'), '');
  await until(full, `expect shown "${notice}"`);
  const s = await full.evaluate(() => ({busy: Module.packdeckStorage.busy, failures: Module.packdeckStorage.failures,
                                        pending: Object.keys(Module.packdeckStorage.pending)}));
  assert.equal(s.busy, false, 'the write-back is not left busy');
  assert.match(s.failures[0], /quota/i);
  assert.deepEqual(s.pending, ['/data/IABTCF_consent.txt'], 'the answer waits to be written');

  // The earlier answer is there for the next visit, whole.
  const next = await tab();
  await open(next, 'consent=gdpr');
  assert.equal(await asked(next), false, 'the earlier answer is kept');
  assert.equal(await consented(next), true);
  await next.close();

  // Room again: the waiting write goes by itself.
  await quota.send('Storage.overrideQuotaForOrigin', {origin});
  await settled(full, 90000);
  const later = await tab();
  await open(later, 'consent=ccpa');
  assert.equal(await asked(later), false, 'the answer that waited was kept');
  assert.equal(await consented(later), false);
});

// ---- who is asked ----

for (const [zone, name, ask] of [['Europe/Berlin', 'gdpr', true], ['Europe/London', 'gdpr', true],
                                   ['America/Los_Angeles', 'ccpa', true], ['Asia/Tokyo', 'none', false]]) {
  test(`with no zone given, a visitor in ${zone} is placed in ${name}`, async (t) => {
    const {tab} = await browse(t);
    const page = await tab();
    await page.emulateTimezone(zone);
    await open(page);
    await until(page, `expect log "Consent zone ${name} from the browser's time zone ${zone}"`);
    assert.equal(await asked(page), ask);
  });
}

test('a zone given in the address stands over the time zone', async (t) => {
  const {tab} = await browse(t);
  const page = await tab();
  await page.emulateTimezone('Europe/Berlin');
  await open(page, 'consent=none');
  await until(page, 'expect log "Ad network: started"');
  assert.equal(await check(page, 'expect no-log "Consent form"'), '');
  assert.equal(await check(page, 'expect no-log "Consent zone"'), '');
});

// ---- ?script= ----

test('a script from another site is not run, and the page says why', async (t) => {
  const {tab} = await browse(t);
  const page = await tab();
  const foreign = `${elsewhereBase}answer.script`;
  await page.goto(`${base}?ads=consent=gdpr&script=${encodeURIComponent(foreign)}`);
  await page.waitForFunction(() => window.packdeckResult, {timeout: 60000});
  const r = await page.evaluate(() => window.packdeckResult);
  assert.equal(r.status, 2);
  assert.match(r.message, /not run: this page runs scripts only from its own site/);
  // Said on the page, in words the user sees.
  const shown = await page.evaluate(() => document.body.innerText);
  assert.ok(shown.includes(foreign) && /not run/.test(shown), shown);
  // Nothing was answered for the user: the next visit asks.
  const next = await tab();
  await open(next, 'consent=gdpr');
  await until(next, 'expect log "Consent form opened"');
});

// ---- what IndexedDB keeps ----

test('a delivered package leaves as a download and is never kept in IndexedDB', async (t) => {
  const {tab} = await browse(t);
  const page = await tab();
  await page.goto(`${base}?script=scripts/install.script&ads=${encodeURIComponent('consent=none,interstitial=nofill,load-seconds=1,video-seconds=3')}`);
  await page.waitForFunction(() => window.packdeckResult, {timeout: 120000});
  assert.deepEqual(await page.evaluate(() => window.packdeckResult), {status: 0, line: 0, message: ''});
  assert.deepEqual(await page.evaluate(() => window.packdeckDownloads), ['glow_ores.mcpack']);
  await settled(page);
  assert.deepEqual((await stored(page)).filter((k) => k !== '/data'), []);
});
