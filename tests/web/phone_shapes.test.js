// The web app on screens of several shapes, as a phone's browser shows it: the drawing fills the
// whole screen (no black band on any side), and a finger on a button where it is drawn presses it.
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {PNG} = require('pngjs');
const {serve, browse, play, check} = require('./harness');

let site;
before(async () => { site = await serve(); });
after(() => site.close());

const shapes = [
  {name: '20:9 phone', viewport: {width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true}},
  {name: '19.5:9 phone', viewport: {width: 360, height: 780, deviceScaleFactor: 3, isMobile: true, hasTouch: true}},
  {name: 'landscape tablet', viewport: {width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: false}},
];

// Rows and columns of a picture that are black from end to end: the app draws nothing pure black,
// so such a line is a band the drawing left empty.
function blackLines(png) {
  const black = (x, y) => {
    const i = (y * png.width + x) * 4;
    return png.data[i] < 4 && png.data[i + 1] < 4 && png.data[i + 2] < 4;
  };
  let rows = 0, columns = 0;
  for (let y = 0; y < png.height; y++) {
    let all = true;
    for (let x = 0; x < png.width && all; x++) all = black(x, y);
    rows += all;
  }
  for (let x = 0; x < png.width; x++) {
    let all = true;
    for (let y = 0; y < png.height && all; y++) all = black(x, y);
    columns += all;
  }
  return {rows, columns};
}

for (const shape of shapes) {
  test(`${shape.name}: the menu fills the screen and a tap lands on the button drawn there`, async (t) => {
    const {page, errors} = await browse(t, {viewport: shape.viewport});
    assert.deepEqual(await play(page, site.base, 'phone_menu.script', 'consent=none,interstitial=nofill'),
                     {status: 0, line: 0, message: ''});
    const {width, height, deviceScaleFactor: dpr} = shape.viewport;

    // The canvas takes the whole viewport, and its drawing has as many pixels.
    const box = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return {x: r.x, y: r.y, w: r.width, h: r.height};
    });
    assert.deepEqual(box, {x: 0, y: 0, w: width, h: height});
    const shot = PNG.sync.read(Buffer.from(await page.evaluate(() => Array.from(window.packdeckShots.menu))));
    assert.ok(Math.abs(shot.width - width * dpr) <= 1 && Math.abs(shot.height - height * dpr) <= 1,
              `drawn ${shot.width}x${shot.height}`);
    assert.deepEqual(blackLines(shot), {rows: 0, columns: 0});
    // And what the browser shows of the page (the canvas as laid out, any margin) has no band either.
    assert.deepEqual(blackLines(PNG.sync.read(await page.screenshot())), {rows: 0, columns: 0});

    // Where the Add-ons button is drawn on this shape: the width sets the scale on a tall screen,
    // the height on a wide one (a column in the middle); the button's centre is 250 design units
    // above the middle of the canvas, and its right part (clear of its label) is its own colour.
    const tall = width / height <= 1080 / 1920;
    const scale = tall ? width / 1080 : height / 1920;  // CSS pixels per design unit
    const left = tall ? 0 : (width - 1080 * scale) / 2;
    const canvasHeight = tall ? height / scale : 1920;
    const at = {x: left + (540 + 330) * scale, y: (canvasHeight / 2 - 250) * scale};
    const i = (Math.round(at.y * dpr) * shot.width + Math.round(at.x * dpr)) * 4;
    assert.deepEqual([...shot.data.subarray(i, i + 3)].map((v) => Math.round(v / 8)),
                     [0x0F, 0x1E, 0x31].map((v) => Math.round(v / 8)), `the button's colour at ${at.x},${at.y}`);
    if (shape.viewport.hasTouch) await page.touchscreen.tap(at.x, at.y);
    else await page.mouse.click(at.x, at.y);
    await page.waitForFunction(() => window.packdeckCheck('expect panel s3') === '', {timeout: 10000})
      .catch(async () => assert.fail(await check(page, 'expect panel s3')));
    assert.deepEqual(errors, []);
  });
}
