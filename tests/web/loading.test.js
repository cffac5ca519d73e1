// What the page shows before the program runs and when it cannot: the loading state from the
// first paint in the browser's language, its failure with a Retry for a file that does not come
// whole, and the page's knobs (?script=, ?ads=) said wrong over an app that starts all the same.
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {site, serve, browse} = require('./harness');

// Files a test holds back until it lets them go (a slow network), or answers otherwise.
let server, hold = new Set(), answers = {}, released;
const release = () => { released(); hold = new Set(); };
before(async () => {
  server = await serve({
    answer: (name) => {
      if (answers[name]) return answers[name]();
      if (hold.has(name)) return new Promise((ok) => { const was = released; released = () => { was && was(); ok(undefined); }; });
      return undefined;
    },
  });
});
after(() => server.close());

const loadingState = (page) => page.evaluate(() => {
  const l = document.getElementById('loading');
  if (!l) return null;
  const bar = l.querySelector('.bar');
  return {shown: getComputedStyle(l).display !== 'none', failed: l.classList.contains('failed'),
          line: l.querySelector('.line').textContent, icon: l.querySelector('img').naturalWidth > 0,
          progress: Number(bar.getAttribute('aria-valuenow')),
          retry: getComputedStyle(l.querySelector('button')).display !== 'none' ? l.querySelector('button').textContent : null};
});

const languages = [
  {lang: 'en-US', loading: 'Loading…', failed: /could not load/, retry: 'Retry'},
  {lang: 'ru', loading: 'Загрузка…', failed: /не загрузилось/, retry: 'Повторить'},
  {lang: 'es-MX', loading: 'Cargando…', failed: /No se pudo cargar/, retry: 'Reintentar'},
  {lang: 'pt-BR', loading: 'Carregando…', failed: /Não foi possível/, retry: 'Tentar de novo'},
  {lang: 'ar', loading: 'جارٍ التحميل…', failed: /تعذّر تحميل/, retry: 'إعادة المحاولة'},
  {lang: 'de-DE', loading: 'Loading…', failed: /could not load/, retry: 'Retry'},
];

test('on a slow network the page shows the icon, a bar and one line in the user\'s language at once', async (t) => {
  for (const l of languages) {
    released = null;
    hold = new Set(['packdeck.data']);
    const {page} = await browse(t, {lang: l.lang});
    await page.goto(server.base, {waitUntil: 'domcontentloaded'});
    await new Promise((ok) => setTimeout(ok, 1000));
    const state = await loadingState(page);
    assert.deepEqual({...state, progress: undefined}, {shown: true, failed: false, line: l.loading, icon: true,
                                                      progress: undefined, retry: null}, l.lang);
    // The program's code has come (its bytes are on the bar); the data has not.
    await page.waitForFunction(() => Number(document.querySelector('#loading .bar').getAttribute('aria-valuenow')) > 0,
                               {timeout: 10000});
    assert.ok((await loadingState(page)).progress < 100);
    release();
    // Once the data is there the app takes the page's place.
    await page.waitForFunction(() => window.packdeckStarted && !document.getElementById('loading'), {timeout: 60000});
    await page.close();
  }
});

test('a cut or damaged packdeck.data shows the failure in the user\'s language with a Retry, never a parser message', async (t) => {
  const whole = fs.readFileSync(path.join(site, 'packdeck.data'));
  const damaged = Buffer.from(whole);
  for (let i = whole.length / 2; i < whole.length / 2 + 64; i++) damaged[Math.floor(i)] ^= 0x5a;
  const cases = [
    {what: 'cut', body: whole.subarray(0, Math.floor(whole.length * 0.6)), lang: languages[2]},
    {what: 'damaged', body: damaged, lang: languages[4]},
    {what: 'cut', body: whole.subarray(0, 1000), lang: languages[0]},
  ];
  for (const c of cases) {
    answers = {'packdeck.data': () => c.body};
    t.after(() => { answers = {}; });
    const {page, errors} = await browse(t, {lang: c.lang.lang});
    await page.goto(server.base);
    await page.waitForFunction(() => document.querySelector('#loading.failed'), {timeout: 30000});
    const state = await loadingState(page);
    assert.match(state.line, c.lang.failed, `${c.what}, ${c.lang.lang}`);
    assert.equal(state.retry, c.lang.retry);
    assert.equal(await page.evaluate(() => window.packdeckStarted), undefined);
    assert.deepEqual(errors, []);
    // Retry loads the page again; with the file whole again the app starts.
    answers = {};
    await Promise.all([page.waitForNavigation(), page.click('#loading button')]);
    await page.waitForFunction(() => window.packdeckStarted, {timeout: 60000});
    await page.close();
  }
});

test('a missing ?script= or a bad ?ads= is said on the page, and the app still starts and shows', async (t) => {
  for (const query of ['script=scripts/no_such.script', 'ads=consent%3Dmaybe']) {
    const {page} = await browse(t);
    await page.goto(`${server.base}?${query}`);
    await page.waitForFunction(() => window.packdeckStarted, {timeout: 60000});
    // A scripted run's result says it too, as the desktop's exit status would.
    if (query.startsWith('script')) {
      await page.waitForFunction(() => window.packdeckResult, {timeout: 10000});
      assert.equal((await page.evaluate(() => window.packdeckResult)).status, 2);
    }
    await page.waitForFunction(() => getComputedStyle(document.getElementById('note')).display === 'block', {timeout: 10000});
    const note = await page.evaluate(() => document.getElementById('note').textContent);
    assert.match(note, query.startsWith('script') ? /no_such\.script/ : /\?ads=consent=maybe/);
    // The app is on screen beneath it: the loading screen made way for the drawing.
    assert.equal(await page.evaluate(() => document.getElementById('loading')), null);
    await page.close();
  }
});
