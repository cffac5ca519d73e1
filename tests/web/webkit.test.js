// The web app in WebKit (every browser on an iPhone is WebKit): Debian's WebKitGTK MiniBrowser
// through WebDriver on a private display, playing the same scripts as the Chromium suite.
// Usage: node --test tests/web/   (PACKDECK_WEB_DIR: the built site, default build/web)
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {site, serve} = require('./harness');
const webkit = require('./webkit');

const assets = path.join(site, '..', 'default', 'product', 'assets');

// Only a machine without the packages skips; once installed, a driver that does not start fails.
const skip = webkit.missing() || false;
if (skip) console.log(`# WebKit tests skipped: ${skip}`);

// The site served as a host serves it; `online` false answers nothing, as a phone with no network.
let server, base, screen, online = true;
before(async () => {
  if (skip) return;
  server = await serve({answer: () => (online ? undefined : null)});
  base = server.base;
  screen = await webkit.display();
});
after(() => {
  if (server) server.close();
  if (screen) screen.close();
});

const pass = {status: 0, line: 0, message: ''};

test('WebKit: start-up through the consent dialog reaches the menu, drawn at the window\'s size', {skip}, async (t) => {
  const browser = await webkit.browse(t, screen);
  assert.match(browser.capabilities.browserName, /MiniBrowser/);
  assert.deepEqual(await webkit.play(browser, base, 'consent_to_menu.script', 'consent=gdpr'), pass);
  // The canvas has the viewport's CSS size and as many device pixels, and something is drawn on it.
  const drawn = await browser.run(() => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let lit = 0;
    for (let i = 0; i < d.length; i += 4 * 97) lit += d[i] + d[i + 1] + d[i + 2] > 60;
    return {css: [r.width, r.height], pixels: [c.width, c.height], viewport: [innerWidth, innerHeight],
            ratio: devicePixelRatio, lit: lit / (d.length / (4 * 97)), engine: navigator.userAgent};
  });
  assert.match(drawn.engine, /AppleWebKit/);
  assert.ok(!/Chrome/.test(drawn.engine), drawn.engine);
  assert.deepEqual(drawn.pixels, drawn.viewport.map((v) => v * drawn.ratio));
  assert.ok(drawn.lit > 0.3, `only ${(100 * drawn.lit).toFixed(1)} % of the canvas is lit`);
  // The answer is written back to IndexedDB; the next visit in the same browser needs no dialog.
  await browser.waitFor(() => Module.packdeckStorage && Module.packdeckStorage.flushes > 0 && !Module.packdeckStorage.busy,
                        {what: 'the consent answer kept in IndexedDB'});
  assert.deepEqual(await webkit.play(browser, base, 'kept_consent.script', 'consent=gdpr'), pass);
});

test('WebKit: INSTALL hands the packaged file to the browser as a download, byte for byte', {skip}, async (t) => {
  const browser = await webkit.browse(t, screen);
  assert.deepEqual(await webkit.play(browser, base, 'install.script', 'consent=none,interstitial=nofill,load-seconds=1,video-seconds=3'), pass);
  assert.deepEqual(await browser.run(() => window.packdeckDownloads), ['glow_ores.mcpack']);
  const got = await browser.downloaded('glow_ores.mcpack');
  assert.ok(got.equals(fs.readFileSync(path.join(assets, 'glow_ores.mcpack'))), 'the download is the packaged file');
});

test('WebKit: after one visit the app starts with no network', {skip}, async (t) => {
  const browser = await webkit.browse(t, screen);
  await browser.goto(base);
  await browser.waitFor(() => window.packdeckStarted, {what: 'the first start'});
  await browser.waitFor(() => navigator.serviceWorker.ready.then(() => true), {what: 'the service worker'});
  // The worker takes the page on its next load.
  await browser.goto(base);
  await browser.waitFor(() => window.packdeckStarted && navigator.serviceWorker.controller !== null,
                        {what: 'a page the worker controls'});
  online = false;
  t.after(() => { online = true; });
  await browser.goto(base);
  await browser.waitFor(() => window.packdeckStarted, {what: 'a start with no network'});
  assert.equal(await browser.run(() => navigator.serviceWorker.controller !== null), true, 'the worker gave the page');
  assert.equal(await browser.run(() => window.packdeckLoadFailure || null), null, 'no loading failure');
});
