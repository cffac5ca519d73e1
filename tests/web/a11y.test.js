// The web app as a screen reader and a keyboard meet it, in Debian's headless Chromium: the
// accessibility tree Chromium builds from the page (CDP Accessibility.getFullAXTree) on every
// screen in English and Arabic, axe-core's checks on each, and the install and a skin save played
// with the keyboard alone and with a screen reader's actions alone (its click on an element it
// found in the tree by role and name).
// Usage: node --test tests/web/a11y.test.js   (PACKDECK_WEB_DIR: the built site, default build/web)
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const {serve, site} = require('./harness');

const root = path.resolve(__dirname, '../..');
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
let server, base;

before(async () => {
  server = await serve();
  base = server.base;
});
after(() => server.close());

const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const quick = 'consent=none,interstitial=nofill,video-seconds=1,load-seconds=0.2';

async function browse(t, lang = 'en-US') {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'packdeck-chromium-'));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'packdeck-downloads-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', `--lang=${lang}`, `--accept-lang=${lang}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                                          userDataDir: profile, args});
  t.after(async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
    fs.rmSync(downloads, {recursive: true, force: true});
  });
  const page = await browser.newPage();
  await page.emulate({viewport: phone, userAgent: (await browser.userAgent()).replace('Headless', '')});
  const cdp = await page.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  return {page, cdp, downloads, errors};
}

// The app at its menu (or, with `ads` asking for consent, at the consent dialog), run on from
// there by the browser's input.
async function open(page, ads = quick) {
  const gdpr = /consent=gdpr/.test(ads);
  const query = new URLSearchParams({ads});
  if (!gdpr) query.set('script', 'scripts/a11y_menu.script');
  await page.goto(`${base}?${query}`);
  if (gdpr) await page.waitForSelector('#a11y [role=dialog] button', {timeout: 60000});
  else {
    await page.waitForFunction(() => window.packdeckResult, {timeout: 120000});
    assert.deepEqual(await page.evaluate(() => window.packdeckResult), {status: 0, line: 0, message: ''});
  }
}

const check = (page, line) => page.evaluate((l) => window.packdeckCheck(l), line);
async function holds(page, line) { assert.equal(await check(page, line), '', line); }

// A screen of the layer is up once its heading says `text`.
async function heading(page, text) {
  try {
    await page.waitForFunction((t) => [...document.querySelectorAll('#a11y h1')].some((h) => h.textContent === t),
                               {timeout: 30000}, text);
  } catch (e) {
    const shown = await page.evaluate(() => [...document.querySelectorAll('#a11y h1, #a11y button')].map((h) => h.textContent));
    throw new Error(`no heading "${text}"; the layer holds ${JSON.stringify(shown)}`);
  }
}

// Chromium's tree of the page as a screen reader gets it: role, name, properties of each node.
async function axTree(cdp) {
  const {nodes} = await cdp.send('Accessibility.getFullAXTree');
  return nodes.filter((n) => !n.ignored).map((n) => ({
    role: n.role && n.role.value, name: (n.name && n.name.value) || '', value: n.value && n.value.value,
    backend: n.backendDOMNodeId,
    props: Object.fromEntries((n.properties || []).map((p) => [p.name, p.value && p.value.value])),
  }));
}

const interactive = new Set(['button', 'link', 'radio', 'slider', 'checkbox', 'textbox', 'combobox', 'menuitem', 'tab']);

// What a screen reader user would miss on this screen.
function faults(nodes) {
  const out = [];
  for (const n of nodes) {
    if (interactive.has(n.role) && !n.name.trim()) out.push(`an unnamed ${n.role}`);
    if ((n.role === 'image' || n.role === 'img') && !n.name.trim()) out.push('an unnamed picture');
  }
  if (!nodes.some((n) => n.role === 'heading' && n.name.trim())) out.push('no heading');
  return out;
}

async function axe(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({content: axeSource});
  return page.evaluate(async () => {
    const r = await window.axe.run(document, {resultTypes: ['violations']});
    return r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

// Every screen, reached the way the screenshots tool reaches it (the picks a user makes first).
const screens = [
  ['menu', []],
  ['add-on list', ['call MainController.Back s3']],
  ['add-on page', ['call SelectMod.mod1', 'call MainController.Back s6']],
  ['install prompt', ['call MainController.Back s16']],
  ['install panel', ['call MainController.Back s8']],
  ['skin list', ['call MainController.Back s4']],
  ['skin page', ['call MainController.Back s9']],
  ['save prompt', ['call SelectMod.skin2', 'call MainController.Back s15']],
  ['wallpapers', ['call MainController.Back s5']],
  ['rating', ['call MainController.Back s7']],
  ['rewarded video', ['call MainController.Back s16', 'frames 30', 'tap MainController.showRewardedVideo']],
];
const axeCounts = {};

for (const [lang, code, dir] of [['en-US', 'en', 'ltr'], ['ar', 'ar', 'rtl']]) {
  test(`every screen's tree in ${code}: named buttons and pictures, a heading, no axe violation`, async (t) => {
    const {page, cdp, errors} = await browse(t, lang);
    const seen = {};
    const look = async (name) => {
      // The layer follows the frame after the change.
      await page.waitForFunction(() => document.querySelector('#a11y h1'), {timeout: 30000});
      assert.deepEqual(await page.evaluate(() => [document.documentElement.lang, document.documentElement.dir]), [code, dir]);
      const nodes = await axTree(cdp);
      assert.deepEqual(faults(nodes), [], `${name} (${code})`);
      const violations = await axe(page);
      axeCounts[`${name} (${code})`] = violations.length;
      assert.deepEqual(violations, [], `${name} (${code})`);
      seen[name] = nodes;
    };

    await open(page, 'consent=gdpr,consent-record=forget');
    await look('consent dialog');
    // The dialog alone: nothing of the app under it can be reached.
    const dialog = seen['consent dialog'];
    assert.equal(dialog.filter((n) => n.role === 'dialog' && n.props.modal).length, 1);
    assert.deepEqual(dialog.filter((n) => n.role === 'button').length, 2);

    await open(page);
    for (const [name, lines] of screens) {
      for (const line of lines) await holds(page, line);
      await holds(page, 'frames 30');
      await look(name);
    }
    const names = (screen, role) => seen[screen].filter((n) => n.role === role).map((n) => n.name);
    if (code === 'en') {
      assert.deepEqual(names('menu', 'button'), ['Add-ons', 'Skins', 'Wallpapers', 'Rate us', 'Share']);
      assert.deepEqual(names('menu', 'link'), ['Privacy policy']);
      // The rating prompt's close button shows only an icon; the stars are two ratings of five.
      assert.ok(names('rating', 'button').includes('Close'));
      assert.deepEqual(names('rating', 'radiogroup'), ['The app', 'The add-ons']);
      assert.deepEqual(names('rating', 'radio').slice(0, 5), [1, 2, 3, 4, 5].map((n) => `${n} of 5 stars`));
      assert.ok(names('skin page', 'slider').includes('Turn the figure'));
      assert.ok(names('skin page', 'image').includes('Raider Knight, 3-D figure'));
      assert.ok(names('add-on page', 'image').includes('Block Raiders'));
      const bar = seen['install panel'].find((n) => n.role === 'progressbar');
      assert.ok(bar && bar.name === 'Installing', JSON.stringify(bar));
      const wait = seen['install panel'].find((n) => n.role === 'button' && n.name === 'Please wait');
      assert.ok(wait && wait.props.disabled, 'the install button says it cannot act yet');
    }
    assert.deepEqual(errors, []);
  });
}

test('axe counts per screen', {skip: false}, (t) => {
  for (const [screen, n] of Object.entries(axeCounts)) t.diagnostic(`axe violations, ${screen}: ${n}`);
  fs.mkdirSync(path.join(root, 'build'), {recursive: true});
  fs.writeFileSync(path.join(root, 'build/a11y-axe.json'), JSON.stringify(axeCounts, null, 1));
});

// ---- the roads, by keyboard and by a screen reader's actions ----

// The keyboard: Tab until the focus is on `name`, then Enter.
function keyboard(page) {
  return async (name) => {
    await enabled(page, name);
    for (let i = 0; i < 40; i++) {
      const on = await page.evaluate(() => {
        const e = document.activeElement;
        return e && e.closest('#a11y') ? (e.getAttribute('aria-label') || e.textContent) : null;
      });
      if (on === name) {
        // What the renderer rings is what has the browser's focus.
        assert.equal(await check(page, `expect focus "${name}"`), '');
        return page.keyboard.press('Enter');
      }
      await page.keyboard.press('Tab');
    }
    throw new Error(`Tab never reached "${name}"`);
  };
}

// A screen reader: the element found in Chromium's tree by its role and name, and its default
// action (the click a double tap sends).
function screenReader(page, cdp) {
  // `of`: how many the screen has of that role and name (two ratings each have a third star).
  return async (name, role = 'button', of = 1) => {
    await enabled(page, name);
    const {root: doc} = await cdp.send('DOM.getDocument', {depth: 0});
    const {nodes} = await cdp.send('Accessibility.queryAXTree', {nodeId: doc.nodeId, accessibleName: name, role});
    const found = nodes.filter((n) => !n.ignored);
    assert.equal(found.length, of, `${of} ${role} named "${name}"`);
    const {object} = await cdp.send('DOM.resolveNode', {backendNodeId: found[0].backendDOMNodeId});
    await cdp.send('Runtime.callFunctionOn', {objectId: object.objectId, functionDeclaration: 'function () { this.click(); }'});
  };
}

// A button that cannot act yet (a video still loading, a bar filling) is waited for, as a user would.
async function enabled(page, name) {
  await page.waitForFunction((n) => [...document.querySelectorAll('#a11y button')].some(
    (b) => (b.getAttribute('aria-label') || b.textContent) === n && !b.hasAttribute('aria-disabled')), {timeout: 30000}, name);
}

async function downloaded(dir, name) {
  const file = path.join(dir, name);
  for (let i = 0; i < 100 && !fs.existsSync(file); i++) await new Promise((ok) => setTimeout(ok, 100));
  return fs.readFileSync(file);
}

const assets = path.join(site, '..', 'default', 'product', 'assets');

// The back key: Escape on the keyboard; a screen reader presses the screens' Back buttons.
const roads = [
  ['the keyboard', ({page}) => keyboard(page), ({page}) => async () => {
    await page.keyboard.press('Escape');
  }],
  ['a screen reader', ({page, cdp}) => screenReader(page, cdp), ({page, cdp}) => () => screenReader(page, cdp)('Back')],
];
for (const [how, driver, backer] of roads) {
  test(`an install and a skin save with ${how} alone`, async (t) => {
    const b = await browse(t);
    const {page} = b;
    const press = driver(b), back = backer(b);
    await open(page);
    await press('Add-ons');
    await heading(page, 'Add-ons');
    await press('Glow-Ores Open');
    await heading(page, 'Glow-Ores');
    await press('Install');
    await press('Watch a video');
    // The video is the ad network's own dialog; closed once it has played to its end, it unlocks
    // the install.
    await page.waitForFunction(() => /Reward earned/.test((document.querySelector('#a11y [role=dialog]') || {}).textContent),
                               {timeout: 30000});
    await press('Close');
    await heading(page, 'Installing');
    // The bar fills, and says how far it is.
    await page.waitForFunction(() => Number((document.querySelector('#a11y [role=progressbar]') || {getAttribute: () => 0})
      .getAttribute('aria-valuenow')) > 0, {timeout: 10000});
    const bar = (await axTree(b.cdp)).find((n) => n.role === 'progressbar');
    assert.ok(bar.value > 0, JSON.stringify(bar));
    await press('INSTALL');
    assert.deepEqual(await downloaded(b.downloads, 'glow_ores.mcpack'), fs.readFileSync(path.join(assets, 'glow_ores.mcpack')));
    // The state card speaks what became of it.
    await page.waitForFunction(() => [...document.querySelectorAll('#a11y [role=status]')].some(
      (s) => /Downloaded/.test(s.textContent)), {timeout: 10000});

    // Back to the menu, then a skin saved from its page.
    for (const screen of ['Glow-Ores', 'Add-ons', 'Add-ons, skins and wallpapers']) {
      await back();
      await heading(page, screen);
    }
    await press('Skins');
    await heading(page, 'Skins');
    await press('Explorer');
    await heading(page, 'Explorer');
    await press('Save the picture');  // the page's word: a picture leaves through the share sheet or as a download
    // The notice is a polite live region, in place before it speaks.
    await page.waitForFunction(() => document.getElementById('a11y-notice').textContent === 'Saved to Downloads', {timeout: 10000});
    assert.deepEqual(await page.evaluate(() => {
      const n = document.getElementById('a11y-notice');
      return [n.getAttribute('role'), n.getAttribute('aria-live')];
    }), ['status', 'polite']);
    assert.ok((await downloaded(b.downloads, 'skin_explorer_custom.png')).length > 0);
    assert.deepEqual(b.errors, []);
  });
}

test('the arrows turn the figure, Escape goes back, and the stars are picked by a screen reader', async (t) => {
  const {page, cdp} = await browse(t);
  await open(page, quick);
  await holds(page, 'call MainController.Back s9');
  await holds(page, 'frames 2');
  await heading(page, 'Raider Knight');
  const turn = () => page.evaluate(() => Number(document.querySelector('#a11y [role=slider]').getAttribute('aria-valuenow')));
  // A drag stops the turn on its own; from there each arrow turns it one step.
  await page.keyboard.press('ArrowRight');
  await holds(page, 'frames 2');
  const first = await turn();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await holds(page, 'frames 2');
  await page.waitForFunction((v) => Number(document.querySelector('#a11y [role=slider]').getAttribute('aria-valuenow')) === (v + 30) % 360,
                             {timeout: 5000}, first);
  await page.keyboard.press('Escape');
  await heading(page, 'Skins');

  await holds(page, 'call MainController.Back s7');
  await holds(page, 'frames 30');
  await heading(page, 'Rate us');
  await screenReader(page, cdp)('3 of 5 stars', 'radio', 2);
  await holds(page, 'frames 30');
  const radios = (await axTree(cdp)).filter((n) => n.role === 'radio' && n.props.checked === 'true').map((n) => n.name);
  assert.ok(radios.includes('3 of 5 stars'), JSON.stringify(radios));
});

test('a user who asks for less motion sees the figure still, and the page can be zoomed', async (t) => {
  const {page} = await browse(t);
  await page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'reduce'}]);
  await open(page, quick);
  assert.doesNotMatch(await page.$eval('meta[name=viewport]', (m) => m.content), /user-scalable=no|maximum-scale/);
  await holds(page, 'call MainController.Back s9');
  await holds(page, 'wait 2');
  await heading(page, 'Raider Knight');
  assert.equal(await page.evaluate(() => document.querySelector('#a11y [role=slider]').getAttribute('aria-valuenow')), '0');
});

test('a tap where the layer places a button lands on that button', async (t) => {
  const {page} = await browse(t);
  await open(page, quick);
  const box = await page.evaluate(() => {
    const b = [...document.querySelectorAll('#a11y button')].find((e) => e.textContent === 'Wallpapers');
    const r = b.getBoundingClientRect();
    return {x: r.x + r.width / 2, y: r.y + r.height / 2};
  });
  await page.touchscreen.tap(box.x, box.y);
  await heading(page, 'Wallpapers');
  await holds(page, 'expect panel s5');
});
