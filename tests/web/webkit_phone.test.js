// The web app's phone shapes and its loading state in WebKit (the engine of every browser on an
// iPhone): WebKitGTK's MiniBrowser through WebDriver, as in webkit.test.js. GTK keeps its window
// wider than a phone, so a phone's screen is a frame of the phone's size at the window's corner;
// the device pixel ratio is GTK's whole-number scale.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {PNG} = require('pngjs');
const {site, serve} = require('./harness');
const webkit = require('./webkit');

const skip = webkit.missing() || false;
if (skip) console.log(`# WebKit tests skipped: ${skip}`);

// Files a test holds back until it lets them go (a slow network), or answers otherwise.
let server, screen, hold = new Set(), answers = {}, waiting = [];
const release = () => { hold = new Set(); waiting.splice(0).forEach((go) => go()); };
before(async () => {
  if (skip) return;
  server = await serve({
    answer: (name) => {
      if (answers[name]) return answers[name]();
      if (hold.has(name)) return new Promise((go) => waiting.push(() => go(undefined)));
      return undefined;
    },
  });
  screen = await webkit.display();
});
after(() => {
  release();
  if (server) server.close();
  if (screen) screen.close();
});

// The page at `address` in a frame of width x height CSS pixels at the top left of the window;
// scripts then run in the frame. Gives the frame's element.
async function framed(browser, address, width, height) {
  await browser.resize(width + 100, height + 100);
  await browser.goto('about:blank');
  await browser.run((src, w, h) => {
    document.body.style.margin = '0';
    const frame = document.createElement('iframe');
    frame.style.cssText = `border: 0; display: block; width: ${w}px; height: ${h}px`;
    frame.src = src;
    document.body.appendChild(frame);
  }, address, width, height);
  const frame = await browser.find('iframe');
  await browser.frame(frame);
  return frame;
}

// What the window shows of the frame, at the device's pixels.
async function shown(browser, frame, width, height, scale) {
  await browser.frame(null);
  const whole = PNG.sync.read(Buffer.from(await browser.wd('GET', '/screenshot'), 'base64'));
  await browser.frame(frame);
  const part = new PNG({width: width * scale, height: height * scale});
  PNG.bitblt(whole, part, 0, 0, part.width, part.height, 0, 0);
  return part;
}

// Rows and columns black from end to end: the app draws nothing pure black, so such a line is a
// band the drawing left empty.
function blackLines(png) {
  const black = (x, y) => {
    const i = (y * png.width + x) * 4;
    return png.data[i] < 4 && png.data[i + 1] < 4 && png.data[i + 2] < 4;
  };
  const line = (n, m, at) => { for (let k = 0; k < m; k++) if (!at(k)) return 0; return 1; };
  let rows = 0, columns = 0;
  for (let y = 0; y < png.height; y++) rows += line(y, png.width, (x) => black(x, y));
  for (let x = 0; x < png.width; x++) columns += line(x, png.height, (y) => black(x, y));
  return {rows, columns};
}

// What the window showed at each shape, to look at.
const pictures = path.join(site, '..', 'web-pictures', 'webkit');
const shapes = [
  {name: '20:9 phone', width: 412, height: 915, scale: 2, pointer: 'touch'},
  {name: '19.5:9 phone', width: 360, height: 780, scale: 3, pointer: 'touch'},
  {name: 'landscape tablet', width: 1280, height: 800, scale: 1, pointer: 'mouse'},
];

for (const {name, width, height, scale, pointer} of shapes) {
  test(`WebKit, ${name}: the menu fills the screen and a tap lands on the button drawn there`, {skip}, async (t) => {
    const browser = await webkit.browse(t, screen, {scale});
    const query = new URLSearchParams({script: 'scripts/phone_menu.script', ads: 'consent=none,interstitial=nofill'});
    const frame = await framed(browser, `${server.base}?${query}`, width, height);
    assert.deepEqual(await browser.waitFor(() => window.packdeckResult, {timeout: 120000, what: 'the menu'}),
                     {status: 0, line: 0, message: ''});

    const page = await browser.run(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return {box: [r.x, r.y, r.width, r.height].map(Math.round), ratio: devicePixelRatio};  // layout units are 1/64 px
    });
    assert.deepEqual(page, {box: [0, 0, width, height], ratio: scale});
    const png = await browser.run(() => Array.from(window.packdeckShots.menu));
    const drawn = PNG.sync.read(Buffer.from(png));
    // Within a CSS pixel: WebKit's layout may leave the frame a fraction of a pixel short.
    assert.ok(Math.abs(drawn.width - width * scale) <= scale && Math.abs(drawn.height - height * scale) <= scale,
              `drawn ${drawn.width}x${drawn.height}`);
    assert.deepEqual(blackLines(drawn), {rows: 0, columns: 0}, 'the drawing');
    const seen = await shown(browser, frame, width, height, scale);
    fs.mkdirSync(pictures, {recursive: true});
    fs.writeFileSync(path.join(pictures, `menu_${width}x${height}.png`), PNG.sync.write(seen));
    assert.deepEqual(blackLines(seen), {rows: 0, columns: 0}, 'what the window shows');

    // The Add-ons button where the layout puts it on this shape (see phone_shapes.test.js): its
    // right part, clear of the label, is the button's colour on screen, and a tap there opens it.
    const tall = width / height <= 1080 / 1920;
    const unit = tall ? width / 1080 : height / 1920;  // CSS pixels per design unit
    const left = tall ? 0 : (width - 1080 * unit) / 2;
    const at = {x: left + (540 + 330) * unit, y: ((tall ? height / unit : 1920) / 2 - 250) * unit};
    const i = (Math.round(at.y * scale) * seen.width + Math.round(at.x * scale)) * 4;
    assert.deepEqual([...seen.data.subarray(i, i + 3)].map((v) => Math.round(v / 8)),
                     [0x0F, 0x1E, 0x31].map((v) => Math.round(v / 8)), `the button's colour at ${at.x},${at.y}`);
    await browser.frame(null);
    await browser.tap(at.x, at.y, pointer);  // the frame sits at the window's corner: the same point
    await browser.frame(frame);
    await browser.waitFor(() => window.packdeckCheck('expect panel s3') === '', {timeout: 10000, what: 'the tap to open Add-ons'})
      .catch(async (e) => assert.fail(`${e.message}: ${await browser.run(() => window.packdeckCheck('expect panel s3'))}`));
  });
}

const loadingState = (browser) => browser.run(() => {
  const l = document.getElementById('loading');
  if (!l) return null;
  return {shown: getComputedStyle(l).display !== 'none', failed: l.classList.contains('failed'),
          line: l.querySelector('.line').textContent, icon: l.querySelector('img').naturalWidth > 0,
          dir: getComputedStyle(l).direction,
          retry: getComputedStyle(l.querySelector('button')).display !== 'none' ? l.querySelector('button').textContent : null};
});

for (const {lang, loading, dir} of [{lang: 'en-US', loading: 'Loading…', dir: 'ltr'},
                                    {lang: 'ar', loading: 'جارٍ التحميل…', dir: 'rtl'}]) {
  test(`WebKit: on a slow network the page shows its loading state at once, in the browser's language (${lang})`, {skip}, async (t) => {
    hold = new Set(['packdeck.data']);
    t.after(release);
    const browser = await webkit.browse(t, screen, {lang, pageLoad: 'eager'});
    await browser.goto(server.base);
    await webkit.sleep(1000);
    assert.deepEqual(await loadingState(browser), {shown: true, failed: false, line: loading, icon: true, dir, retry: null});
    fs.mkdirSync(pictures, {recursive: true});
    fs.writeFileSync(path.join(pictures, `loading_${lang}.png`), Buffer.from(await browser.wd('GET', '/screenshot'), 'base64'));
    // The code has come (its bytes are on the bar); the data has not.
    await browser.waitFor(() => Number(document.querySelector('#loading .bar').getAttribute('aria-valuenow')) > 0,
                          {timeout: 20000, what: 'bytes on the bar'});
    assert.ok(await browser.run(() => Number(document.querySelector('#loading .bar').getAttribute('aria-valuenow')) < 100));
    release();
    await browser.waitFor(() => window.packdeckStarted && !document.getElementById('loading'),
                          {what: 'the app in the loading state\'s place'});
  });
}

test('WebKit: a cut packdeck.data shows the failure with a Retry that then starts the app', {skip}, async (t) => {
  const whole = fs.readFileSync(path.join(site, 'packdeck.data'));
  answers = {'packdeck.data': () => whole.subarray(0, Math.floor(whole.length * 0.6))};
  t.after(() => { answers = {}; });
  const browser = await webkit.browse(t, screen, {lang: 'es-MX'});
  await browser.goto(server.base);
  await browser.waitFor(() => document.querySelector('#loading.failed'), {timeout: 30000, what: 'the loading failure'});
  const state = await loadingState(browser);
  assert.match(state.line, /No se pudo cargar/);
  assert.equal(state.retry, 'Reintentar');
  assert.equal(await browser.run(() => window.packdeckStarted), null);
  answers = {};
  await browser.wd('POST', `/element/${await browser.find('#loading button')}/click`, {});
  await browser.waitFor(() => window.packdeckStarted, {what: 'the app after Retry'});
});
