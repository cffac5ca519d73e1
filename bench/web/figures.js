// The web app's figures in Debian's headless Chromium (a benchmark, not a test), beside the
// desktop window's: the transfer size of the first visit as a host would serve it compressed, the
// time from page load to the first frame and to the menu's, the CPU on the menu just after it
// shows and at rest once the page has settled (beside a bare canvas page, see rest()), the
// frames drawn per second and the CPU while the skin page's 3-D figure turns, and the CPU at rest
// on that page once it stops; beside them the floors of a bare canvas page at rest and of a bare
// putImageData of the figure's rectangle at 60 Hz, and the page's ratio over each. The browser
// runs with --disable-gpu (a machine without a GPU), so whatever it draws with WebGL is drawn in
// software.
// Usage: node bench/web/figures.js [SITE_DIR] [--no-desktop]   (scripts/web first)
// The desktop's figures come from bench/idle_window_bench (its SkinPage and IdleMainMenu runs,
// about 3 minutes), when the bench preset has built it (PACKDECK_IDLE_BENCH names another).
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const zlib = require('node:zlib');
const {execFileSync} = require('node:child_process');
const root = path.resolve(__dirname, '../..');
const puppeteer = require(path.join(root, 'tests/web/node_modules/puppeteer-core'));
const args = process.argv.slice(2);
const site = path.resolve(args.find((a) => !a.startsWith('--')) || path.join(root, 'build/web'));
const desktop_bench = process.env.PACKDECK_IDLE_BENCH || path.join(root, 'build/bench/bench/idle_window_bench');
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};

function transfer() {
  let raw = 0, gzip = 0, brotli = 0;
  // The first visit's files (the big ones under assets/ come when first needed, and each .gz and
  // .br is a copy of its file for the host).
  for (const name of fs.readdirSync(site)) {
    if (/\.(gz|br)$/.test(name) || !fs.statSync(path.join(site, name)).isFile()) continue;
    const bytes = fs.readFileSync(path.join(site, name));
    raw += bytes.length;
    gzip += zlib.gzipSync(bytes, {level: 9}).length;
    brotli += zlib.brotliCompressSync(bytes, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11}}).length;
  }
  return {raw, gzip, brotli};
}

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// CPU seconds so far of a process and every process under it (the browser, its renderers, its
// GPU process), from /proc.
function tree_cpu_seconds(top) {
  const parent = new Map(), cpu = new Map();
  for (const pid of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(pid, f[1]);
      cpu.set(pid, (Number(f[11]) + Number(f[12])) / 100);  // utime + stime, in clock ticks
    } catch (e) { /* gone meanwhile */ }
  }
  let sum = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid, depth = 0; p && depth < 16; p = parent.get(p), depth++)
      if (p === String(top)) { sum += seconds; break; }
  }
  return sum;
}

// One stretch of wall time: the page's main thread busy (the DevTools task duration), every
// browser process's CPU, and the frames the page drew.
async function measure(page, busy, pid, ms) {
  const start = {t: Date.now(), busy: await busy(), cpu: tree_cpu_seconds(pid), draws: await page.evaluate(() => Module.packdeckDraws)};
  await sleep(ms);
  const end = {t: Date.now(), busy: await busy(), cpu: tree_cpu_seconds(pid), draws: await page.evaluate(() => Module.packdeckDraws)};
  const seconds = (end.t - start.t) / 1000;
  return {
    page_cpu_percent: +(100 * (end.busy - start.busy) / seconds).toFixed(3),
    browser_cpu_percent: +(100 * (end.cpu - start.cpu) / seconds).toFixed(1),
    draws: end.draws - start.draws,
    fps: +((end.draws - start.draws) / seconds).toFixed(1),
  };
}

// The site's files as they are (the transfer sizes are counted apart).
async function serve_site() {
  const server = http.createServer((req, res) => {
    let file = new URL(req.url, 'http://x').pathname;
    if (file === '/') file = '/index.html';
    const full = path.join(site, path.normalize(file));
    if (!full.startsWith(site) || !fs.existsSync(full)) return res.writeHead(404).end();
    res.writeHead(200, {'Content-Type': types[path.extname(full)] || 'application/octet-stream'});
    fs.createReadStream(full).pipe(res);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return server;
}

async function web() {
  const server = await serve_site();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'packdeck-bench-'));
  const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile, args: flags});
  try {
    const page = await browser.newPage();
    await page.emulate({viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
                        userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile'});
    const cdp = await page.target().createCDPSession();
    await cdp.send('Performance.enable');
    const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((x) => x.name === 'TaskDuration').value;
    const pid = browser.process().pid;
    const t0 = Date.now();
    // No interstitial fills, so none covers the figure (the app asks for one again every 10 s).
    await page.goto(`http://127.0.0.1:${server.address().port}/?ads=consent=none,interstitial=nofill`);
    await page.waitForFunction(() => window.packdeckStarted, {timeout: 60000});
    const started = Date.now() - t0;
    await page.waitForFunction(() => (window.Module.packdeckDraws || 0) > 0, {timeout: 60000, polling: 10});
    const first_frame = Date.now() - t0;
    await page.waitForFunction(() => window.packdeckCheck('expect panel s2') === '', {timeout: 60000, polling: 20});
    const menu = Date.now() - t0;

    // Just after the menu shows: V8's after-load collections fall in this window (see rest()).
    await sleep(3000);
    const idle = await measure(page, busy, pid, 10000);

    // The first skin's page: its figure turns on its own for 12 s, then rests (as the desktop
    // benchmark measures it: from 1 s after the page is shown, 4 s of turning).
    await page.evaluate(() => window.packdeckCheck('tap MainController.LoadScene s4'));
    await sleep(500);
    await page.evaluate(() => window.packdeckCheck('tap-node Canvas/s4/Skin1'));
    await sleep(1000);
    const turning = await measure(page, busy, pid, 4000);
    const drawn = await page.evaluate(() => Module.packdeckPresented);
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    await sleep(9000);
    const resting = await measure(page, busy, pid, 10000);
    const size = transfer();
    return {
      transfer_bytes_raw: size.raw, transfer_bytes_gzip: size.gzip, transfer_bytes_brotli: size.brotli,
      ms_to_started: started, ms_to_first_frame: first_frame, ms_to_menu: menu,
      idle_cpu_percent: idle.page_cpu_percent, idle_browser_cpu_percent: idle.browser_cpu_percent, idle_draws: idle.draws,
      figure_fps: turning.fps, figure_cpu_percent: turning.page_cpu_percent, figure_browser_cpu_percent: turning.browser_cpu_percent,
      figure_last_drawn: drawn, canvas_pixels: canvas,
      skin_rest_cpu_percent: resting.page_cpu_percent, skin_rest_draws: resting.draws,
    };
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

// The floors the page is held against, in the same browser with the same viewport: a bare page
// with a canvas of the app's pixel size and nothing running (at rest), and one that puts an
// ImageData rectangle of the turning figure's size on such a canvas at 60 Hz (turning).
const bare_page = `<!doctype html><meta name="viewport" content="width=device-width, initial-scale=1">
<style>html,body{margin:0;height:100%;overflow:hidden}canvas{display:block;width:100vw;height:100vh}</style>
<canvas id="c"></canvas><script>
const c = document.getElementById('c'), q = new URLSearchParams(location.search);
c.width = +q.get('w'); c.height = +q.get('h');
const ctx = c.getContext('2d', {alpha: false});
window.turn = (w, h) => {
  const image = new ImageData(w, h);
  let n = 0;
  const step = () => {
    n++;
    for (let i = 0; i < image.data.length; i += 4 * 97) image.data[i] = n & 255;  // fresh pixels each frame
    ctx.putImageData(image, (c.width - w) >> 1, (c.height - h) >> 1);
    window.bareDraws = n;
    setTimeout(step, 1000 / 60);
  };
  step();
};
</script>`;

async function floors(canvas, drawn) {
  const server = http.createServer((req, res) => res.writeHead(200, {'Content-Type': 'text/html'}).end(bare_page));
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'packdeck-bench-'));
  const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile, args: flags});
  try {
    const page = await browser.newPage();
    await page.emulate({viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
                        userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile'});
    const cdp = await page.target().createCDPSession();
    await cdp.send('Performance.enable');
    const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((x) => x.name === 'TaskDuration').value;
    await page.goto(`http://127.0.0.1:${server.address().port}/?w=${canvas[0]}&h=${canvas[1]}`);
    await page.evaluate(() => { window.Module = {packdeckDraws: 0}; });
    await sleep(3000);
    const rest = await measure(page, busy, browser.process().pid, 10000);
    await page.evaluate((w, h) => window.turn(w, h), drawn.w, drawn.h);
    await sleep(1000);
    const turning = await measure(page, busy, browser.process().pid, 4000);
    return {bare_rest_cpu_percent: rest.page_cpu_percent, bare_put_image_data_cpu_percent: turning.page_cpu_percent,
            bare_rect: [drawn.w, drawn.h]};
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

// At rest on the menu, once the page has settled. About 30 s after any page loads (a bare one
// too), V8 collects the garbage of its loading in a few full collections; so each page is
// measured from 45 s to 75 s after its own load, past them, and the three are measured at once in
// browsers of their own, so they share the machine's load: the menu with an interstitial that
// fills (the app then has nothing due at rest), the menu with one that does not fill (the app
// rightly asks for it again every 10 s: each such wake of the loop is counted), and the bare
// canvas page of the app's canvas size. A run repeats them (PACKDECK_REST_RUNS, default 2).
const rest_from_load = 45000, rest_window = 30000;

async function rest_once(server, canvas) {
  const bare = http.createServer((req, res) => res.writeHead(200, {'Content-Type': 'text/html'}).end(bare_page));
  await new Promise((ok) => bare.listen(0, '127.0.0.1', ok));
  const app = `http://127.0.0.1:${server.address().port}/`;
  const pages = [
    {key: 'fill', url: `${app}?ads=consent=none`},
    {key: 'nofill', url: `${app}?ads=consent=none,interstitial=nofill`},
    {key: 'bare', url: `http://127.0.0.1:${bare.address().port}/?w=${canvas[0]}&h=${canvas[1]}`},
  ];
  try {
    const runs = await Promise.all(pages.map(async ({key, url}) => {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'packdeck-bench-'));
      const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                     '--disable-component-update', '--disable-sync'];
      if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
      const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile, args: flags});
      try {
        const page = await browser.newPage();
        await page.emulate({viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
                            userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile'});
        const cdp = await page.target().createCDPSession();
        await cdp.send('Performance.enable');
        const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((x) => x.name === 'TaskDuration').value;
        const loaded = Date.now();
        await page.goto(url);
        let menu = 0;
        if (key === 'bare') {
          await page.evaluate(() => { window.Module = {packdeckDraws: 0}; window.packdeckWakes = 0; });
        } else {
          await page.waitForFunction(() => window.packdeckCheck && window.packdeckCheck('expect panel s2') === '', {timeout: 90000, polling: 200});
          menu = Date.now() - loaded;
          // The loop's wakes by its own timer (what it asks for when the app has something due).
          await page.evaluate(() => {
            const call = Module.ccall;
            window.packdeckWakes = 0;
            Module.ccall = function (name) {
              if (name === 'packdeck_wake') window.packdeckWakes++;
              return call.apply(this, arguments);
            };
          });
        }
        // Past the after-load collections, and never sooner than 10 s after the menu shows.
        await sleep(Math.max(rest_from_load - (Date.now() - loaded), menu ? menu + 10000 - (Date.now() - loaded) : 0, 0));
        const from = Date.now() - loaded;
        const wakes = await page.evaluate(() => window.packdeckWakes);
        const m = await measure(page, busy, browser.process().pid, rest_window);
        return [key, {cpu_percent: m.page_cpu_percent, draws: m.draws, wakes: (await page.evaluate(() => window.packdeckWakes)) - wakes,
                      ms_to_menu: menu || null, window_ms_after_load: [from, from + rest_window]}];
      } finally {
        await browser.close();
        fs.rmSync(profile, {recursive: true, force: true});
      }
    }));
    return Object.fromEntries(runs);
  } finally {
    bare.close();
  }
}

async function rest(canvas) {
  const server = await serve_site();
  try {
    const runs = [];
    for (let i = 0; i < Math.max(1, Number(process.env.PACKDECK_REST_RUNS || 2)); i++)
      runs.push({load_average: load(), ...(await rest_once(server, canvas))});
    return runs;
  } finally {
    server.close();
  }
}

// The desktop window's figures from its own benchmark, medians over its repetitions.
function desktop() {
  if (args.includes('--no-desktop')) return {skipped: 'asked'};
  if (!fs.existsSync(desktop_bench)) return {skipped: `no ${path.relative(root, desktop_bench)}: cmake --preset bench && cmake --build --preset bench --target idle_window_bench`};
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'packdeck-desktop-')), 'runs.json');
  try {
    execFileSync(desktop_bench, ['--benchmark_filter=^(IdleMainMenu|SkinPage)', `--benchmark_out=${out}`,
                                 '--benchmark_out_format=json'], {stdio: ['ignore', 'ignore', 'inherit']});
  } catch (e) {
    if (!fs.existsSync(out)) return {skipped: `${path.basename(desktop_bench)} failed: ${e.message}`};
  }
  const runs = JSON.parse(fs.readFileSync(out, 'utf8')).benchmarks.filter((b) => b.run_type === 'iteration' && !b.error_occurred);
  fs.rmSync(path.dirname(out), {recursive: true, force: true});
  const median = (name, counter) => {
    const v = runs.filter((r) => r.run_name.split('/')[0] === name && counter in r).map((r) => r[counter]).sort((a, b) => a - b);
    if (!v.length) return null;
    return +(v.length % 2 ? v[v.length >> 1] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2).toFixed(3);
  };
  return {
    idle_cpu_percent: median('IdleMainMenu', 'cpu_percent'),
    figure_fps: median('SkinPage', 'turning_fps'),
    figure_cpu_percent: median('SkinPage', 'turning_cpu_percent'),
    skin_rest_cpu_percent: median('SkinPage', 'cpu_percent'),
  };
}

function load() {
  return os.loadavg().map((v) => +v.toFixed(1));
}

async function main() {
  const load_before = load();
  const w = await web();
  const f = await floors(w.canvas_pixels, w.figure_last_drawn || {w: 0, h: 0});
  const r = await rest(w.canvas_pixels);
  const load_web = load();
  const d = desktop();
  const load_after = load();
  const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
  const val = (v) => (v === null || v === undefined ? '-' : String(v));
  const pct = (v) => (v === null || v === undefined ? '-' : v + ' %');
  const ratio = (a, b) => (a === null || a === undefined || !b ? '-' : (a / b).toFixed(2) + 'x');
  const rows = [
    ['transfer size (raw / gzip -9 / brotli 11)', `${mb(w.transfer_bytes_raw)} / ${mb(w.transfer_bytes_gzip)} / ${mb(w.transfer_bytes_brotli)}`, 'n/a'],
    ['page load to program started / first frame', `${w.ms_to_started} ms / ${w.ms_to_first_frame} ms`, 'n/a'],
    ['page load to the menu (the app\'s own 25 s start-up)', `${w.ms_to_menu} ms`, 'the same game time'],
    ['CPU on the menu 3-13 s after it shows (page thread; all browsers)', `${pct(w.idle_cpu_percent)}; ${pct(w.idle_browser_cpu_percent)}, ${w.idle_draws} frames drawn`, pct(d.idle_cpu_percent)],
    ['3-D figure turning: frames drawn per second', val(w.figure_fps), val(d.figure_fps)],
    ['3-D figure turning: CPU (page thread; all browser processes)', `${pct(w.figure_cpu_percent)}; ${pct(w.figure_browser_cpu_percent)}`, pct(d.figure_cpu_percent)],
    ['bare canvas page 3-13 s after its load (page thread)', pct(f.bare_rest_cpu_percent), 'n/a'],
    [`bare putImageData ${f.bare_rect.join('x')} at 60 Hz: CPU (page thread); turning over it`, `${pct(f.bare_put_image_data_cpu_percent)}; ${ratio(w.figure_cpu_percent, f.bare_put_image_data_cpu_percent)}`, 'n/a'],
    ['skin page, figure at rest: CPU (page thread)', `${pct(w.skin_rest_cpu_percent)}, ${w.skin_rest_draws} frames drawn`, pct(d.skin_rest_cpu_percent)],
  ];
  console.log(`${'figure'.padEnd(62)} ${'web (headless Chromium, no GPU)'.padEnd(52)} desktop window`);
  for (const [f, web_value, desk] of rows) console.log(`${f.padEnd(62)} ${web_value.padEnd(52)} ${desk}`);
  console.log(`at rest on the menu once settled, ${rest_from_load / 1000}-${(rest_from_load + rest_window) / 1000} s after each page's load, the three at once (page thread):`);
  for (const x of r) {
    const wakes = (k) => `${x[k].wakes} timer wake${x[k].wakes === 1 ? '' : 's'}, ${x[k].draws} frames drawn`;
    console.log(`  load ${x.load_average.join(' ')}: interstitial fills ${pct(x.fill.cpu_percent)} (${wakes('fill')}), ` +
                `${ratio(x.fill.cpu_percent, x.bare.cpu_percent)} the bare page's ${pct(x.bare.cpu_percent)}; ` +
                `interstitial=nofill ${pct(x.nofill.cpu_percent)} (${wakes('nofill')}), ${ratio(x.nofill.cpu_percent, x.bare.cpu_percent)}`);
  }
  console.log(`load average (1, 5, 15 min): before ${load_before.join(' ')}, after the page ${load_web.join(' ')}, at the end ${load_after.join(' ')}`);
  if (d.skipped) console.log(`desktop figures not measured: ${d.skipped}`);
  console.log(JSON.stringify({web: w, floors: f, rest: r, desktop: d, load_average: {before: load_before, after_web: load_web, end: load_after}}, null, 2));
}

main().catch((e) => { console.error(e); process.exit(1); });
