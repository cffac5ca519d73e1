// A second product's own web site: made by new-product from the community-shaped packs (the
// desktop build writes them into build/default/tests/lantern_packs), built by
// `scripts/web --product PROD --out SITE`, and played in headless Chromium: its own name on the
// splash and in the web app manifest, its own icon.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {execFileSync} = require('node:child_process');
const puppeteer = require('puppeteer-core');
const {serve} = require('./harness');
const {PNG} = require('pngjs');

const root = path.resolve(__dirname, '../..');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'packdeck-second-'));
const product = path.join(work, 'product');
const site = path.join(work, 'site');
let server, base;

before(async () => {
  // The web build makes only the sample's part of the desktop build: the program and the packs
  // are made here.
  execFileSync('cmake', ['--build', path.join(root, 'build/default'), '-j', process.env.PACKDECK_JOBS || '4', '--target',
                         'packdeck', 'community_packs_folder'], {stdio: 'pipe'});
  execFileSync(path.join(root, 'build/default/packdeck'),
               ['new-product', '--from', path.join(root, 'build/default/tests/lantern_packs'), '--id',
                'com.example.lanterns', '--out', product], {stdio: 'pipe'});
  execFileSync(path.join(root, 'scripts/web'), ['--product', product, '--out', site], {stdio: 'pipe'});
  server = await serve({site});
  base = server.base;
}, {timeout: 900000});
after(() => {
  if (server) server.close();
  fs.rmSync(work, {recursive: true, force: true});
});

test('the site carries the product: its name in the manifest and the title, its icon', () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.name, 'Lantern Caves');
  assert.equal(manifest.short_name, 'Lantern');
  const profile = JSON.parse(fs.readFileSync(path.join(product, 'profile.json'), 'utf8'));
  assert.equal(manifest.theme_color, profile.ButtonColor);
  assert.match(fs.readFileSync(path.join(site, 'index.html'), 'utf8'), /<title>Lantern Caves<\/title>/);
  // The icons are drawn from the product's app icon: the pack icon's amber at the top, its brown
  // at the bottom.
  for (const size of [192, 512]) {
    const icon = PNG.sync.read(fs.readFileSync(path.join(site, `icon-${size}.png`)));
    assert.equal(icon.width, size);
    const at = (y) => Array.from(icon.data.subarray((y * size + size / 2) * 4, (y * size + size / 2) * 4 + 3));
    const [r, g, b] = at(Math.round(size * 0.1));
    assert.ok(r > 200 && g > 150 && b < 130, `icon-${size} top: ${[r, g, b]}`);
    const [r2, g2, b2] = at(Math.round(size * 0.9));
    assert.ok(r2 < 160 && g2 < 100 && b2 < 60, `icon-${size} bottom: ${[r2, g2, b2]}`);
  }
});

test('the second product plays in the browser: its own name on the splash, its own add-on', async (t) => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'packdeck-chromium-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--lang=en-US'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                          headless: true, userDataDir: profile, args});
  t.after(async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  const page = await browser.newPage();
  await page.emulate({viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
                      userAgent: (await browser.userAgent()).replace('Headless', '')});
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`${base}?${new URLSearchParams({script: 'scripts/second_product.script', ads: 'consent=none'})}`);
  await page.waitForFunction(() => window.packdeckResult, {timeout: 120000});
  assert.deepEqual(await page.evaluate(() => window.packdeckResult), {status: 0, line: 0, message: ''});
  assert.deepEqual(errors, []);
});
