// The page's side of the web backend: what C++ asks of the browser (language, tabs, downloads,
// Web Share, the clipboard, waking the loop) and the automation result. Storage is files/storage.js.
mergeInto(LibraryManager.library, {
  packdeck_js_language: function () {
    var tag = (navigator.languages && navigator.languages[0]) || navigator.language || '';
    return allocateUTF8(tag);
  },

  // The browser's time zone, which places the visitor when no consent zone is given.
  packdeck_js_time_zone: function () {
    var zone = '';
    try { zone = Intl.DateTimeFormat().resolvedOptions().timeZone || ''; } catch (e) {}
    return allocateUTF8(zone);
  },

  // A knob of the page's address (?script=, ?ads=); "" when absent.
  packdeck_js_query: function (name) {
    var v = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    return allocateUTF8(v === null ? '' : v);
  },

  packdeck_js_open_url: function (url) {
    window.open(UTF8ToString(url), '_blank', 'noopener');
  },

  // A file of the page's storage leaves as a download under its own name.
  packdeck_js_download__deps: ['$packdeckDownload'],
  packdeck_js_download: function (path, name, type) {
    packdeckDownload(FS.readFile(UTF8ToString(path)), UTF8ToString(name), UTF8ToString(type));
  },
  $packdeckDownload: function (bytes, name, type) {
    var blob = new Blob([bytes], {type: type});
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
    (window.packdeckDownloads = window.packdeckDownloads || []).push(name);
  },

  // A picture through the Web Share API where the browser can share files, else a download.
  // 1: handed to the share sheet, whose answer goes to packdeck_share_ended (1 shared, 0 the
  // user closed it, -1 it failed and the picture was downloaded instead); 0: downloaded.
  packdeck_js_share_file__deps: ['$packdeckDownload'],
  packdeck_js_share_file: function (data, size, name, type) {
    var bytes = HEAPU8.slice(data, data + size);
    var file_name = UTF8ToString(name), mime = UTF8ToString(type);
    if (typeof File !== 'undefined' && navigator.canShare) {
      var file = new File([bytes], file_name, {type: mime});
      if (navigator.canShare({files: [file]})) {
        var ended = function (outcome) {
          (window.packdeckShares = window.packdeckShares || []).push({name: file_name, outcome: outcome});
          Module.ccall('packdeck_share_ended', null, ['number', 'string'], [outcome, file_name]);
        };
        navigator.share({files: [file]}).then(function () { ended(1); }, function (e) {
          if (e && e.name === 'AbortError') return ended(0);
          packdeckDownload(bytes, file_name, mime);
          ended(-1);
        });
        return 1;
      }
    }
    packdeckDownload(bytes, file_name, mime);
    return 0;
  },

  // Text through the share sheet where there is one (0), else onto the clipboard (1), whose
  // answer goes to packdeck_text_copied (1 copied, 0 not): only then does a notice say so.
  packdeck_js_share_text: function (text, title) {
    var t = UTF8ToString(text), head = UTF8ToString(title);
    if (navigator.share) {
      navigator.share({title: head, text: t}).catch(function () {});
      return 0;
    }
    var copied = function (ok) { Module.ccall('packdeck_text_copied', null, ['number'], [ok ? 1 : 0]); };
    var write = navigator.clipboard && navigator.clipboard.writeText ? navigator.clipboard.writeText(t)
                                                                     : Promise.reject(new Error('no clipboard'));
    write.then(function () { copied(true); }, function () { copied(false); });
    return 1;
  },

  // The loop sleeps at rest; a timer or an event wakes it.
  packdeck_js_wake_after: function (ms) {
    if (Module.packdeckTimer) clearTimeout(Module.packdeckTimer);
    Module.packdeckTimer = ms < 0 ? 0 : setTimeout(function () {
      Module.packdeckTimer = 0;
      Module.ccall('packdeck_wake', null, [], []);
    }, ms);
  },

  // The drawing lives in the program's memory; the canvas takes only the changed rectangle of
  // it (putImageData copies just that). The view over the memory is made again when the memory
  // grows (its buffer is then a new one) or the drawing moves.
  packdeck_js_present: function (pixels, pitch, height, x, y, w, h) {
    var canvas = Module.canvas, p = Module.packdeckScreen;
    if (!p || p.canvas !== canvas) {
      p = Module.packdeckScreen = {canvas: canvas, ctx: canvas.getContext('2d', {alpha: false}), image: null};
      // A browser may drop a hidden canvas's pixels; it gives the canvas back blank.
      canvas.addEventListener('contextrestored', function () { Module.ccall('packdeck_repaint', null, [], []); });
    }
    if (!p.image || p.image.data.buffer !== HEAPU8.buffer || p.pixels !== pixels || p.image.width !== pitch / 4 ||
        p.image.height !== height) {
      p.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, pitch * height), pitch / 4, height);
      p.pixels = pixels;
    }
    p.ctx.putImageData(p.image, 0, 0, x, y, w, h);
    Module.packdeckPresented = {x: x, y: y, w: w, h: h};
    // The first drawing takes the place of the page's loading screen.
    if (Module.packdeckShown) { Module.packdeckShown(); Module.packdeckShown = null; }
  },

  // A product file the page fetches when first needed (window.packdeckFetchLater): fetched,
  // checked, written where the program looks for it, its bytes told to packdeck_file_progress as
  // they come and its end to packdeck_file_arrived whatever the outcome. One that failed is not
  // asked for again for a while (a drawing asks every frame) unless the user asks `again`.
  packdeck_js_fetch_file: function (path, again) {
    var p = UTF8ToString(path), name = p.split('/').pop();
    var f = Module.packdeckFetches = Module.packdeckFetches || {pending: {}, failed: {}};
    if (f.pending[p]) return 1;
    if (!again && f.failed[p] && Date.now() - f.failed[p] < 10000) return 0;
    var fetching = p === '/product/assets/' + name && window.packdeckFetchLater &&
      window.packdeckFetchLater(name, function (done, total) {
        Module.ccall('packdeck_file_progress', null, ['string', 'number', 'number'], [p, done, total]);
      });
    if (!fetching) return 0;
    delete f.failed[p];
    f.pending[p] = fetching.then(function (bytes) {
      FS.mkdirTree(p.slice(0, p.lastIndexOf('/')));
      FS.writeFile(p, bytes);
      (window.packdeckFetched = window.packdeckFetched || []).push(name);
    }).catch(function (e) {
      f.failed[p] = Date.now();
      console.error('packdeck: ' + String(e && e.message || e));
    }).then(function () {
      delete f.pending[p];
      Module.ccall('packdeck_file_arrived', null, ['string'], [p]);
    });
    return 1;
  },

  packdeck_js_result: function (status, line, message) {
    window.packdeckResult = {status: status, line: line, message: UTF8ToString(message)};
  },

  packdeck_js_started: function () {
    window.packdeckStarted = true;
    window.packdeckCheck = function (line) {
      return Module.ccall('packdeck_check', 'string', ['string'], [line]);
    };
  },

  packdeck_js_shot: function (name, png, size) {
    (window.packdeckShots = window.packdeckShots || {})[UTF8ToString(name)] = HEAPU8.slice(png, png + size);
  },

  packdeck_js_tcf_update: function (json) {
    if (window.__packdeckTcf) window.__packdeckTcf.update(UTF8ToString(json));
  },

  // A problem said over an app that runs (the page's knobs).
  packdeck_js_note: function (message) {
    var text = UTF8ToString(message);
    if (window.packdeckNote) window.packdeckNote(text);
  },

  packdeck_js_fail: function (message) {
    var text = UTF8ToString(message);
    if (Module.packdeckFail) Module.packdeckFail(text);
  },
});
