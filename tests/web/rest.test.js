// At rest the page does nothing: once the menu is up and nothing is due, the loop is paused, so
// no animation frame, timer, interval or message runs and nothing is drawn. The page's own
// callbacks are counted by wrapping the browser's before any of its scripts run; the test itself
// does not poll the page while it counts (a poll would be a callback of its own).
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {serve, browse, check} = require('./harness');

const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

let site;
before(async () => { site = await serve(); });
after(() => site.close());

// Installed before the page's scripts: every callback the page hands the browser is counted, with
// where it was asked for, so a failure names what woke the page.
function count_callbacks() {
  const c = window.packdeckRest = {counts: {}, origins: {}};
  const note = (kind, where) => {
    c.counts[kind] = (c.counts[kind] || 0) + 1;
    const k = `${kind} from ${where}`;
    c.origins[k] = (c.origins[k] || 0) + 1;
  };
  const where = () => (new Error().stack || '').split('\n').slice(3, 5).map((l) => l.trim()).join(' < ');
  const wrap = (name, kind) => {
    const real = window[name].bind(window);
    window[name] = function (f, ...rest) {
      const from = where();
      if (typeof f !== 'function') return real(f, ...rest);
      return real(function (...a) { note(kind, from); return f.apply(this, a); }, ...rest);
    };
  };
  wrap('requestAnimationFrame', 'animation frame');
  wrap('setTimeout', 'timer');
  wrap('setInterval', 'interval');
  wrap('queueMicrotask', 'microtask');
  window.addEventListener('message', () => note('message', 'window'), true);
}

const cases = [
  {name: 'the menu', query: '?ads=consent%3Dnone'},
  // A bad knob shows the page's strip over the app: the strip is still, it asks for no frames.
  {name: 'the menu under the page\'s notice strip', query: '?ads=nonsense', strip: true},
];

for (const c of cases) {
  test(`at rest on ${c.name} the page runs no callback and draws nothing`, async (t) => {
    const {page, errors} = await browse(t, {viewport: phone});
    await page.evaluateOnNewDocument(count_callbacks);
    await page.goto(site.base + c.query);
    await page.waitForFunction(() => window.packdeckCheck && window.packdeckCheck('expect panel s2') === '',
                               {timeout: 90000, polling: 200});
    if (c.strip) assert.notEqual(await page.$eval('#note', (n) => getComputedStyle(n).display), 'none');
    // The menu's arrival settles (its entrance, the a11y layer, storage), then two seconds of rest.
    await sleep(1500);
    const start = await page.evaluate(() => JSON.stringify({rest: window.packdeckRest, draws: Module.packdeckDraws}));
    await sleep(2000);
    const end = await page.evaluate(() => ({rest: window.packdeckRest, draws: Module.packdeckDraws,
                                            animations: document.getAnimations().length}));
    const s = JSON.parse(start);
    const woke = {};
    for (const [k, n] of Object.entries(end.rest.origins)) if (n !== (s.rest.origins[k] || 0)) woke[k] = n - (s.rest.origins[k] || 0);
    assert.deepEqual(woke, {}, 'callbacks that ran at rest');
    assert.equal(end.draws - s.draws, 0, 'frames drawn at rest');
    assert.equal(end.animations, 0, 'CSS animations or transitions still running (a hidden one costs as well)');
    // The app is still there and answers once it is woken.
    assert.equal(await check(page, 'expect panel s2'), '');
    assert.deepEqual(errors, []);
  });
}

// What the page holds, the browser's collector walks for as long as the page is open: once the
// program runs, the page keeps no copy of the program's code (it is compiled) and one of its data
// (the file system's own), not the downloads it checked them from.
test('once started, the page keeps no copy of the downloaded files', async (t) => {
  const {page, errors} = await browse(t, {viewport: phone});
  await page.goto(site.base + '?ads=consent%3Dnone');
  await page.waitForFunction(() => window.packdeckCheck && window.packdeckCheck('expect panel s2') === '',
                             {timeout: 90000, polling: 200});
  const files = await page.evaluate(() => PACKDECK_FILES);
  const cdp = await page.target().createCDPSession();
  const chunks = [];
  cdp.on('HeapProfiler.addHeapSnapshotChunk', (c) => chunks.push(c.chunk));
  await cdp.send('HeapProfiler.enable');
  await cdp.send('HeapProfiler.takeHeapSnapshot', {reportProgress: false});
  const snap = JSON.parse(chunks.join(''));
  const fields = snap.snapshot.meta.node_fields, at = (f) => fields.indexOf(f);
  const buffers = [];
  for (let i = 0; i < snap.nodes.length; i += fields.length)
    if (snap.strings[snap.nodes[i + at('name')]].endsWith('JSArrayBufferData')) buffers.push(snap.nodes[i + at('self_size')]);
  const copies = (name) => buffers.filter((size) => size === files[name].size).length;
  assert.deepEqual({wasm: copies('packdeck.wasm'), data: copies('packdeck.data')}, {wasm: 0, data: 1},
                   `buffers of ${files['packdeck.wasm'].size} and ${files['packdeck.data'].size} bytes among ${buffers}`);
  assert.equal(await check(page, 'expect panel s2'), '');
  assert.deepEqual(errors, []);
});
