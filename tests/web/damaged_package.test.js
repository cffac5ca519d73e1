// An add-on's package that comes damaged from the host (its digest differs from the one the site
// build wrote down) is never handed over as "Downloaded": the install card shows its failed state.
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {site, serve, browse, play} = require('./harness');

const name = 'glow_ores.mcpack';
let server;
before(async () => {
  const damaged = Buffer.from(fs.readFileSync(path.join(site, 'assets', name)));
  for (let i = 100; i < 164; i++) damaged[i] ^= 0xff;
  server = await serve({answer: (n) => (n === name ? damaged : undefined)});
});
after(() => server.close());

test('a damaged add-on package shows the failed install, and nothing is downloaded', async (t) => {
  const {page} = await browse(t);
  const r = await play(page, server.base, 'install_damaged.script', 'consent=none,interstitial=nofill,load-seconds=1,video-seconds=3');
  assert.deepEqual(r, {status: 0, line: 0, message: ''});
  assert.deepEqual(await page.evaluate(() => window.packdeckDownloads || []), []);
});
