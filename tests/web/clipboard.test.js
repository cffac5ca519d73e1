// The store link on the clipboard is "copied" only once the clipboard took it; a clipboard that
// refuses it says so, never that it was copied.
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {serve, browse, play, check} = require('./harness');

let site;
before(async () => { site = await serve(); });
after(() => site.close());

const cases = [
  {what: 'takes it', answer: 'ok', shown: 'Link copied to the clipboard', never: 'The link could not be copied'},
  {what: 'refuses it', answer: 'NotAllowedError', shown: 'The link could not be copied', never: 'Link copied to the clipboard'},
];

for (const c of cases) {
  test(`the store link shared when the clipboard ${c.what}`, async (t) => {
    const {page, errors} = await browse(t);
    // A browser with no share sheet, and a clipboard the test answers.
    await page.evaluateOnNewDocument(() => {
      delete Navigator.prototype.share;
      navigator.share = undefined;
      Object.defineProperty(navigator, 'clipboard', {configurable: true, value: {
        writeText: (t) => new Promise((ok, no) => { window.clipboardWrite = {text: t, ok, no}; }),
      }});
    });
    assert.deepEqual(await play(page, site.base, 'link_share.script', 'consent=none,interstitial=nofill'), {status: 0, line: 0, message: ''});
    assert.equal(await page.evaluate(() => window.clipboardWrite && window.clipboardWrite.text),
                 'market://details?id=com.packdeck.blockraiders');
    await page.evaluate((a) => (a === 'ok' ? window.clipboardWrite.ok() : window.clipboardWrite.no(new DOMException('answer', a))),
                        c.answer);
    await page.waitForFunction((s) => window.packdeckCheck(`expect shown "${s}"`) === '', {timeout: 10000}, c.shown)
      .catch(async () => assert.fail(await check(page, `expect shown "${c.shown}"`)));
    assert.equal(await check(page, `expect not-shown "${c.never}"`), '');
    assert.deepEqual(errors, []);
  });
}
