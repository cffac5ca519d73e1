// A phone turned to landscape in WebKit (the engine of every browser on an iPhone), as in
// webkit_phone.test.js: a frame of the phone's size; the column stays readable, a finger drawn up
// the screen scrolls it, and a tap after the scroll lands where the button is now drawn.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {serve} = require('./harness');
const webkit = require('./webkit');

const skip = webkit.missing() || false;
if (skip) console.log(`# WebKit tests skipped: ${skip}`);

let server, screen;
before(async () => {
  if (skip) return;
  server = await serve();
  screen = await webkit.display();
});
after(() => {
  if (server) server.close();
  if (screen) screen.close();
});

// The page in a frame of width x height CSS pixels at the window's top left; scripts then run in it.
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

const buttonAt = (browser, name) => browser.run((n) => {
  const b = [...document.querySelectorAll('#a11y button')].find((e) => (e.getAttribute('aria-label') || e.textContent) === n);
  if (!b) return null;
  const r = b.getBoundingClientRect();
  return {x: r.x, y: r.y, w: r.width, h: r.height};
}, name);

test('WebKit, a 20:9 phone turned: a readable column, scrolled by a finger, and a tap lands where the button is drawn', {skip}, async (t) => {
  const width = 915, height = 412;
  const browser = await webkit.browse(t, screen, {scale: 2});
  const query = new URLSearchParams({script: 'scripts/phone_menu.script', ads: 'consent=none,interstitial=nofill'});
  const frame = await framed(browser, `${server.base}?${query}`, width, height);
  assert.deepEqual(await browser.waitFor(() => window.packdeckResult, {timeout: 120000, what: 'the menu'}),
                   {status: 0, line: 0, message: ''});
  await browser.waitFor(() => document.querySelector('#a11y button') && window.packdeckCheck('expect log "Banner shown"') === '',
                        {timeout: 30000, what: 'the menu and its banner'});
  const first = await buttonAt(browser, 'Add-ons');
  const column = first.w * 1080 / 596;
  assert.ok(column >= 431.5 && column <= width, `a column of ${column} CSS pixels`);

  // A finger drawn up by 200 px from the middle (the frame sits at the window's corner).
  await browser.frame(null);
  const moves = [];
  for (let k = 1; k <= 10; k++) moves.push({type: 'pointerMove', duration: 20, x: 457, y: 300 - k * 20, origin: 'viewport'});
  await browser.wd('POST', '/actions', {actions: [{type: 'pointer', id: 'finger', parameters: {pointerType: 'touch'}, actions: [
    {type: 'pointerMove', duration: 0, x: 457, y: 300, origin: 'viewport'}, {type: 'pointerDown', button: 0}, ...moves,
    {type: 'pointerUp', button: 0}]}]});
  await browser.wd('DELETE', '/actions');
  await browser.frame(frame);
  await browser.waitFor((y) => {
    const b = [...document.querySelectorAll('#a11y button')].find((e) => (e.getAttribute('aria-label') || e.textContent) === 'Add-ons');
    return b && b.getBoundingClientRect().y < y;
  }, {timeout: 5000, what: 'the layer to follow the scroll', args: [first.y - 150]});
  const wall = await buttonAt(browser, 'Wallpapers');
  assert.ok(wall.y + wall.h < height - 60, `Wallpapers at ${wall.y}`);
  await browser.frame(null);
  await browser.tap(wall.x + wall.w * 0.9, wall.y + wall.h / 2, 'touch');
  await browser.frame(frame);
  await browser.waitFor(() => window.packdeckCheck('expect panel s5') === '', {timeout: 10000, what: 'the tap to open Wallpapers'})
    .catch(async (e) => assert.fail(`${e.message}: ${await browser.run(() => window.packdeckCheck('expect panel s5'))}`));
});
