// A picture handed to the share sheet is "Shared" only once the sheet says it shared: a sheet the
// user closes says nothing, and one that fails leaves the picture in the downloads and says so.
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {serve, browse, play, check} = require('./harness');

let site;
before(async () => { site = await serve(); });
after(() => site.close());

const cases = [
  {what: 'shared', answer: 'ok', shown: 'Shared', downloaded: false},
  {what: 'closed by the user', answer: 'AbortError', shown: null, downloaded: false},
  {what: 'failed', answer: 'NotAllowedError', shown: 'Could not share: saved to Downloads', downloaded: true},
];

for (const c of cases) {
  test(`a skin at the share sheet, ${c.what}`, async (t) => {
    const {page, errors} = await browse(t);
    // A browser that shares files, with a sheet the test answers.
    await page.evaluateOnNewDocument(() => {
      navigator.canShare = () => true;
      navigator.share = () => new Promise((ok, no) => { window.shareSheet = {ok, no}; });
    });
    assert.deepEqual(await play(page, site.base, 'skin_share.script', 'consent=none,interstitial=nofill'), {status: 0, line: 0, message: ''});
    assert.ok(await page.evaluate(() => !!window.shareSheet), 'the share sheet opened');
    await page.evaluate((a) => (a === 'ok' ? window.shareSheet.ok() : window.shareSheet.no(new DOMException('answer', a))),
                        c.answer);
    await page.waitForFunction(() => (window.packdeckShares || []).length === 1, {timeout: 10000});
    if (c.shown) {
      await page.waitForFunction((s) => window.packdeckCheck(`expect shown "${s}"`) === '', {timeout: 10000}, c.shown)
        .catch(async () => assert.fail(await check(page, `expect shown "${c.shown}"`)));
    }
    for (const never of ['Shared', 'Saved to Downloads', 'Could not share: saved to Downloads'].filter((s) => s !== c.shown))
      assert.equal(await check(page, `expect not-shown "${never}"`), '', never);
    assert.deepEqual(await page.evaluate(() => window.packdeckDownloads || []), c.downloaded ? ['skin_ninja_customslim.png'] : []);
    assert.deepEqual(errors, []);
  });
}
