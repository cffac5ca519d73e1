// A phone turned to landscape: the column stays wide enough for readable text, the screen's
// content scrolls under a finger, the wheel and the keyboard's focus, the banner stays at the
// bottom, nothing is drawn in the safe areas, and a tap after a scroll lands where the button is
// now drawn (the accessible layer's elements follow the scroll).
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {PNG} = require('pngjs');
const {serve, browse, play, check} = require('./harness');

let site;
before(async () => { site = await serve(); });
after(() => site.close());

const phone = (width, height, deviceScaleFactor) => ({width, height, deviceScaleFactor, isMobile: true, hasTouch: true});
const shapes = [
  {name: '20:9 phone turned', viewport: phone(915, 412, 2.625)},
  {name: '19.5:9 phone turned', viewport: phone(844, 390, 3)},
  {name: '360-wide phone turned', viewport: phone(780, 360, 3)},
];

// The accessible layer's button of that name, where it lies in CSS pixels.
const button = (page, name) => page.evaluate((n) => {
  const b = [...document.querySelectorAll('#a11y button')].find((e) => (e.getAttribute('aria-label') || e.textContent) === n);
  if (!b) return null;
  const r = b.getBoundingClientRect();
  return {x: r.x, y: r.y, w: r.width, h: r.height};
}, name);

// The menu with its banner up (the banner comes a moment after the menu).
const waitMenu = (page) => page.waitForFunction(
  () => document.querySelector('#a11y button') && window.packdeckCheck('expect log "Banner shown"') === '', {timeout: 30000});

const waitPanel = (page, panel) => page.waitForFunction((p) => window.packdeckCheck(`expect panel ${p}`) === '', {timeout: 10000}, panel)
  .catch(async () => assert.fail(await check(page, `expect panel ${panel}`)));

// Rows y0..y1 of two screenshots hold the same pixels.
function sameRows(a, b, y0, y1) {
  const row = a.width * 4;
  return a.data.subarray(y0 * row, y1 * row).equals(b.data.subarray(y0 * row, y1 * row));
}

// The button's own colour in its right part, clear of its label.
function buttonColour(png, at, dpr) {
  const i = (Math.round(at.y * dpr) * png.width + Math.round(at.x * dpr)) * 4;
  return [...png.data.subarray(i, i + 3)].map((v) => Math.round(v / 8));
}
const kButton = [0x0F, 0x1E, 0x31].map((v) => Math.round(v / 8));

for (const shape of shapes) {
  test(`${shape.name}: readable, scrolled by a finger, and a tap lands where the button is drawn`, async (t) => {
    const {page, errors} = await browse(t, {viewport: shape.viewport});
    assert.deepEqual(await play(page, site.base, 'phone_menu.script', 'consent=none,interstitial=nofill'),
                     {status: 0, line: 0, message: ''});
    const {width, height, deviceScaleFactor: dpr} = shape.viewport;
    await waitMenu(page);

    // The menu's buttons are 596 of the column's 1080 units: the column is at least 432 CSS
    // pixels wide, so the design's 34-unit body text is 13.6 CSS pixels before any shrink to fit.
    const first = await button(page, 'Add-ons');
    const column = first.w * 1080 / 596;
    assert.ok(column >= 431.5 && column <= width, `a column of ${column} CSS pixels`);
    // Part of the menu is below the screen, under the banner or past it.
    const low = await button(page, 'Privacy policy');
    assert.ok(low.y + low.h > height - 40, `the last button at ${low.y}`);

    // A finger drawn up the screen scrolls the content with it; the banner at the bottom stays.
    const before = PNG.sync.read(await page.screenshot());
    await page.touchscreen.touchStart(width / 2, height * 0.7);
    for (let k = 1; k <= 10; k++) await page.touchscreen.touchMove(width / 2, height * 0.7 - k * 20);
    await page.touchscreen.touchEnd();
    await page.waitForFunction((y) => {
      const b = [...document.querySelectorAll('#a11y button')].find((e) => (e.getAttribute('aria-label') || e.textContent) === 'Add-ons');
      return b && b.getBoundingClientRect().y < y;
    }, {timeout: 5000}, first.y - 150);
    const moved = await button(page, 'Add-ons');
    assert.ok(Math.abs(first.y - moved.y - 200) <= 2, `the layer followed the finger by ${first.y - moved.y} px, not 200`);
    const scrolled = PNG.sync.read(await page.screenshot());
    assert.ok(!sameRows(before, scrolled, 0, Math.round(height * 0.5 * dpr)), 'the drawing scrolled');
    // (The drawing's last row, which the browser blends at a fractional ratio, left out.)
    assert.ok(sameRows(before, scrolled, Math.round((height - 30) * dpr), Math.floor(height * dpr) - 2),
              'the banner stayed at the bottom');

    // Wallpapers was under the banner; now a tap where the layer says it is lands on it, and the
    // drawing shows the button there.
    const wall = await button(page, 'Wallpapers');
    const at = {x: wall.x + wall.w * 0.9, y: wall.y + wall.h / 2};
    assert.ok(at.y > 0 && at.y < height - 60, `Wallpapers at ${at.y}`);
    assert.deepEqual(buttonColour(scrolled, at, dpr), kButton, `the button's colour at ${at.x},${at.y}`);
    await page.touchscreen.tap(at.x, at.y);
    await waitPanel(page, 's5');
    // A new panel starts at its top.
    await page.waitForFunction(() => [...document.querySelectorAll('#a11y h1')].some((h) => h.getBoundingClientRect().y >= 0),
                               {timeout: 5000});
    assert.deepEqual(errors, []);
  });
}

test('a phone turned: the wheel scrolls, the keyboard\'s focus brings its button into view, and nothing is drawn in the safe areas', async (t) => {
  const {page, errors} = await browse(t, {viewport: phone(915, 412, 2)});
  // A notch's inset above (as on a phone whose bar stays) and the gesture bar's below.
  await page.evaluateOnNewDocument(() => document.addEventListener('DOMContentLoaded', () => {
    const s = document.createElement('style');
    s.textContent = '#safe { padding: 24px 0 21px 0 !important; }';
    document.head.appendChild(s);
  }));
  assert.deepEqual(await play(page, site.base, 'phone_menu.script', 'consent=none,interstitial=nofill'),
                   {status: 0, line: 0, message: ''});
  await waitMenu(page);
  const dpr = 2, height = 412;
  const top = await button(page, 'Add-ons');
  const before = PNG.sync.read(await page.screenshot());

  await page.mouse.move(457, 200);
  await page.mouse.wheel({deltaY: 300});
  await page.waitForFunction((y) => {
    const b = [...document.querySelectorAll('#a11y button')].find((e) => (e.getAttribute('aria-label') || e.textContent) === 'Add-ons');
    return b && b.getBoundingClientRect().y < y;
  }, {timeout: 5000}, top.y - 20);
  const after = PNG.sync.read(await page.screenshot());
  // What scrolled up went under no inset: the top 24 px and the bottom 21 px show what they did.
  assert.ok(sameRows(before, after, 0, 24 * dpr - 1), 'something was drawn under the top inset');
  assert.ok(sameRows(before, after, (height - 21) * dpr + 1, height * dpr), 'something was drawn under the bottom inset');
  assert.ok(!sameRows(before, after, 30 * dpr, 300 * dpr), 'the wheel scrolled the drawing');

  // Back to the top, then Tab to the last button of the menu: it comes into view above the banner,
  // the page itself never scrolls, and its element is where it is drawn.
  await page.mouse.wheel({deltaY: -3000});
  for (let k = 0; k < 6; k++) await page.keyboard.press('Tab');
  const focused = await page.evaluate(() => {
    const e = document.activeElement;
    return e && (e.getAttribute('aria-label') || e.textContent);
  });
  assert.equal(focused, 'Privacy policy');
  await page.waitForFunction(() => {
    const r = document.activeElement.getBoundingClientRect();
    return r.y + r.height < 412 - 21 - 40 && r.y > 24;
  }, {timeout: 5000}).catch(async () => assert.fail(`the focused button at ${JSON.stringify(await button(page, 'Privacy policy'))}`));
  const scrolls = await page.evaluate(() => [document.scrollingElement.scrollTop, document.getElementById('a11y').scrollTop]);
  assert.deepEqual(scrolls, [0, 0]);
  const shown = await button(page, 'Privacy policy');
  const png = PNG.sync.read(await page.screenshot());
  assert.deepEqual(buttonColour(png, {x: shown.x + shown.w * 0.9, y: shown.y + shown.h / 2}, dpr), kButton);
  assert.deepEqual(errors, []);
});
