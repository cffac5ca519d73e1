// A first visit as a phone makes it, over the wire as a host serves it (Brotli or gzip where the
// site has a .br or .gz): the bytes up to the menu stay within the budget, the big files come
// only when a screen first needs them, and once fetched they are kept for a start with no network.
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {site: webSite, serve, browse, check} = require('./harness');

const budget = 1.5e6;  // bytes on the wire up to the menu
const phone = {width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true};

let site;
before(async () => { site = await serve(); });
after(() => site.close());

const until = (page, line, timeout = 60000) =>
  page.waitForFunction((l) => window.packdeckCheck && window.packdeckCheck(l) === '', {timeout}, line)
    .catch(async () => assert.fail(`${line}: ${await check(page, line)}`));

test('the first visit reaches the menu within the budget, and the add-ons\' pictures come when their screen opens', async (t) => {
  const {page, errors} = await browse(t, {viewport: phone});
  await page.goto(`${site.base}?ads=consent%3Dnone`);
  await until(page, 'expect panel s2');
  // Chromium takes Brotli: what it was sent is the first visit's figure. A browser or host of
  // gzip only gets the same files' .gz (the files that went out plain stay as they are).
  assert.equal(site.coded['packdeck.wasm'], 'br', 'the program did not go out as Brotli');
  const total = Object.values(site.sent).reduce((a, b) => a + b, 0);
  const gzip = Object.entries(site.sent).reduce((sum, [n, b]) =>
    sum + (site.coded[n] === 'br' ? fs.statSync(path.join(webSite, n + '.gz')).size : b), 0);
  const list = Object.entries(site.sent).map(([n, b]) => `${n} ${b} ${site.coded[n]}`).join(', ');
  t.diagnostic(`first visit to the menu: ${total} bytes on the wire as Brotli, ${gzip} as gzip (${list})`);
  assert.ok(total <= budget, `${total} bytes > ${budget}: ${list}`);
  assert.ok(gzip <= budget, `${gzip} bytes as gzip > ${budget}`);
  assert.equal(site.sent['addon1_card.png'], undefined, 'an add-on picture came before its screen');

  await check(page, 'tap MainController.LoadScene s3');
  await until(page, 'expect panel s3');
  await page.waitForFunction(() => (window.packdeckFetched || []).includes('addon1_card.png'), {timeout: 30000});
  assert.ok(site.sent['addon1_card.png'] > 0);
  assert.deepEqual(errors, []);
});
