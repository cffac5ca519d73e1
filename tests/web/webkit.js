// WebKit, the engine of every browser on an iPhone: Debian's WebKitGTK MiniBrowser driven through
// WebKitWebDriver (W3C WebDriver over HTTP, spoken with node's fetch) on a private Xvfb display.
// Each browser gets a driver of its own and a home folder of its own, where its downloads land.
const fs = require('node:fs');
const os = require('node:os');
const net = require('node:net');
const path = require('node:path');
const {spawn, execFileSync} = require('node:child_process');

const element = 'element-6066-11e4-a52e-4f735466cecf';  // the W3C key of an element reference

function which(name) {
  try {
    return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim() || null;
  } catch (e) {
    return null;
  }
}

// The MiniBrowser comes with the WebKitGTK library, in its own folder under the multiarch lib dir.
function miniBrowser() {
  if (process.env.MINIBROWSER) return fs.existsSync(process.env.MINIBROWSER) ? process.env.MINIBROWSER : null;
  for (const lib of ['/usr/lib', ...fs.readdirSync('/usr/lib').filter((d) => d.includes('-linux-')).map((d) => `/usr/lib/${d}`)])
    for (const api of ['webkit2gtk-4.1', 'webkitgtk-6.0', 'webkit2gtk-4.0']) {
      const binary = path.join(lib, api, 'MiniBrowser');
      if (fs.existsSync(binary)) return binary;
    }
  return null;
}

// Why WebKit cannot run here (null when it can): only what is not installed at all.
function missing() {
  const lacks = [];
  if (!which('WebKitWebDriver')) lacks.push('WebKitWebDriver (webkit2gtk-driver)');
  if (!miniBrowser()) lacks.push('the MiniBrowser (libwebkit2gtk-4.1-0)');
  if (!which('Xvfb')) lacks.push('Xvfb (xvfb)');
  return lacks.length ? `not installed: ${lacks.join(', ')}; scripts/setup --test web installs them` : null;
}

// A display of our own, big enough for a 3x phone; Xvfb writes its number once it accepts clients.
async function display() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '3000x3000x24', '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  const number = await new Promise((ok, fail) => {
    let text = '';
    xvfb.on('exit', (code) => fail(new Error(`Xvfb exited (${code}) before it took a display`)));
    xvfb.stdio[3].on('data', (d) => { text += d; if (text.includes('\n')) ok(text.trim()); });
  });
  xvfb.removeAllListeners('exit');
  return {name: `:${number}`, close: () => xvfb.kill()};
}

const freePort = () => new Promise((ok, fail) => {
  const s = net.createServer().on('error', fail).listen(0, '127.0.0.1', () => {
    const {port} = s.address();
    s.close(() => ok(port));
  });
});
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// WebKitGTK tells pages the language of its process's locale (C: en-US), so a language of the
// test's is a locale compiled into the browser's home (from Debian's locales) and set for it.
const territories = {ar: 'EG', en: 'US', es: 'ES', pt: 'PT', ru: 'RU'};
function localeOf(home, lang) {
  const [code, region] = lang.split('-');
  const name = `${code}_${region || territories[code]}`;
  if (name === 'en_US') return {};
  const dir = path.join(home, 'locale');
  fs.mkdirSync(dir);
  execFileSync('localedef', ['-i', name, '-f', 'UTF-8', path.join(dir, `${name}.UTF-8`)], {stdio: 'ignore'});
  return {LOCPATH: dir, LC_ALL: `${name}.UTF-8`};
}

// A fresh MiniBrowser on `screen` (from display()). `scale` is the device pixel ratio (whole numbers
// only: GTK's scale), `lang` the language it reports to pages; `pageLoad` 'eager' returns from a
// navigation once the document is parsed ('normal': once loaded). Closed with the test.
async function browse(t, screen, {scale = 1, lang = 'en-US', pageLoad = 'normal'} = {}) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'packdeck-webkit-'));
  const port = await freePort();
  const locale = localeOf(home, lang);
  const log = [];
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: {...process.env, DISPLAY: screen.name, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'),
          XDG_CACHE_HOME: path.join(home, '.cache'), XDG_DATA_HOME: path.join(home, '.local/share'),
          GDK_SCALE: String(scale), MESA_SHADER_CACHE_DISABLE: 'true', ...locale},
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  driver.stdout.on('data', (d) => log.push(String(d)));
  driver.stderr.on('data', (d) => log.push(String(d)));
  const url = `http://127.0.0.1:${port}`;
  async function wd(method, where, body) {
    const r = await fetch(url + where, {method, headers: {'Content-Type': 'application/json'},
                                        body: body === undefined ? undefined : JSON.stringify(body)});
    const answer = await r.json();
    if (!r.ok) throw new Error(`WebDriver ${method} ${where}: ${JSON.stringify(answer.value)}`);
    return answer.value;
  }
  let session = null;
  t.after(async () => {
    if (session) await wd('DELETE', `/session/${session}`).catch(() => {});
    if (driver.exitCode === null) {
      driver.kill();
      await new Promise((ok) => driver.once('exit', ok));
    }
    // The browser's helpers may still be writing their caches as they go.
    fs.rmSync(home, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
  });
  for (let i = 0; ; i++) {
    const ready = await wd('GET', '/status').then((s) => s.ready, () => false);
    if (ready) break;
    if (i === 100 || driver.exitCode !== null) throw new Error(`WebKitWebDriver did not come up:\n${log.join('')}`);
    await sleep(100);
  }
  const created = await wd('POST', '/session', {capabilities: {alwaysMatch: {
    pageLoadStrategy: pageLoad,
    'webkitgtk:browserOptions': {binary: miniBrowser(), args: ['--automation']},
  }}});
  session = created.sessionId;
  const at = (where) => `/session/${session}${where}`;

  const browser = {
    home, log, capabilities: created.capabilities,
    wd: (method, where, body) => wd(method, at(where), body),
    goto: (address) => wd('POST', at('/url'), {url: address}),
    // Runs `fn` (a function, its text sent) in the page with `args`; an async fn is awaited.
    run: (fn, ...args) => wd('POST', at('/execute/async'), {
      script: `const done = arguments[arguments.length - 1];
               Promise.resolve((${fn}).apply(null, Array.from(arguments).slice(0, -1)))
                 .then((v) => done({v: v === undefined ? null : v}), (e) => done({e: String(e && e.stack || e)}));`,
      args,
    }).then((r) => { if (r && r.e) throw new Error(r.e); return r.v; }),
    // Polls `fn` in the page until it gives something true; that is returned.
    async waitFor(fn, {timeout = 60000, what = String(fn), args = []} = {}) {
      const end = Date.now() + timeout;
      for (;;) {
        const got = await browser.run(fn, ...args).catch(() => null);  // a page between documents answers nothing
        if (got) return got;
        if (Date.now() > end) throw new Error(`WebKit: waited ${timeout / 1000} s for ${what}`);
        await sleep(100);
      }
    },
    // The window's outer size in CSS pixels (GTK keeps it no narrower than its header bar allows).
    resize: (width, height) => wd('POST', at('/window/rect'), {x: 0, y: 0, width, height}),
    // Scripts and screenshots from here on address the frame `el` (null: the top document).
    frame: (el) => wd('POST', at('/frame'), {id: el === null ? null : {[element]: el}}),
    find: (css) => wd('POST', at('/element'), {using: 'css selector', value: css}).then((e) => e[element]),
    // A PNG of what the browser shows of an element (at the device's pixels).
    shot: (el) => wd('GET', at(`/element/${el}/screenshot`)).then((b) => Buffer.from(b, 'base64')),
    // A tap at x, y CSS pixels of the top document's viewport: a touch where WebKit takes one.
    async tap(x, y, pointerType = 'touch') {
      await wd('POST', at('/actions'), {actions: [{type: 'pointer', id: 'finger', parameters: {pointerType}, actions: [
        {type: 'pointerMove', duration: 0, x: Math.round(x), y: Math.round(y), origin: 'viewport'},
        {type: 'pointerDown', button: 0}, {type: 'pause', duration: 50}, {type: 'pointerUp', button: 0}]}]});
      await wd('DELETE', at('/actions'));
    },
    // A file the page handed to the browser as a download, once it is whole in the home folder.
    async downloaded(name) {
      const file = path.join(home, name);
      for (let i = 0; i < 100 && !fs.existsSync(file); i++) await sleep(100);
      return fs.readFileSync(file);
    },
  };
  return browser;
}

// Plays tests/web/scripts/SCRIPT in the page at `base` and gives window.packdeckResult.
async function play(browser, base, script, ads) {
  const query = new URLSearchParams({script: `scripts/${script}`});
  if (ads) query.set('ads', ads);
  await browser.goto(`${base}?${query}`);
  return browser.waitFor(() => window.packdeckResult, {timeout: 120000, what: `the result of ${script}`});
}

module.exports = {missing, display, browse, play, sleep};
