// Private storage in the browser: a folder of the page's file system whose kept files (the app's
// own small state, named by the program) live in IndexedDB, one record per file with the time it
// was changed, in the database and the record shape earlier visits wrote.
//
// Several tabs of the page share the records, so a tab writes back only what it changed, and
// only over an older record: it never puts an older answer over a newer one, and never deletes
// what it did not delete. A write the browser refuses (a full quota aborts the transaction) is
// said to the program, leaves the stored copy as it was, and is tried again with the next write.
// A tab that wrote a record tells the others (BroadcastChannel), which take it up.
mergeInto(LibraryManager.library, {
  $packdeckStorage: {
    version: 21,  // the database version and store earlier visits made
    store: 'FILE_DATA',
    s: null,

    why: function (e) {
      return String((e && (e.message || e.name)) || e || 'the write was aborted');
    },

    // A record a tab holds from the store: its time, in milliseconds.
    time: function (record) {
      return record && record.timestamp ? new Date(record.timestamp).getTime() : -Infinity;
    },

    // Puts a stored record (or its absence) into the file system, without it counting as a change.
    apply: function (path, record) {
      var s = packdeckStorage.s;
      s.applying = true;
      try {
        if (record && record.contents) {
          FS.writeFile(path, record.contents);
          var t = packdeckStorage.time(record);
          FS.utime(path, t, t);
        } else if (FS.analyzePath(path).exists) {
          FS.unlink(path);
        }
      } finally {
        s.applying = false;
      }
      s.held[path] = packdeckStorage.time(record);
    },

    // What another tab wrote, read back; taken when newer than what this tab holds or is about to
    // write.
    take_up: function (paths) {
      var s = packdeckStorage.s;
      var tx = s.db.transaction([packdeckStorage.store], 'readonly');
      var store = tx.objectStore(packdeckStorage.store);
      paths.forEach(function (path) {
        if (!s.kept[path]) return;
        var req = store.get(path);
        req.onsuccess = function () {
          var at = packdeckStorage.time(req.result);
          var mine = s.pending[path] ? s.pending[path].at : s.held[path];
          if (mine !== undefined && at <= mine) return;
          delete s.pending[path];
          packdeckStorage.apply(path, req.result);
          Module.ccall('packdeck_storage_changed', null, ['string'], [path.slice(s.dir.length + 1)]);
        };
      });
    },

    // A refused write-back: the user hears it once, and it is tried again later (with the next
    // change, and on a timer that backs off to half a minute), not at every frame while storage is full.
    failed: function (why) {
      var s = packdeckStorage.s;
      s.failures.push(why);
      s.blocked = true;
      s.retry_ms = Math.min((s.retry_ms || 2500) * 2, 30000);
      clearTimeout(s.retry);
      s.retry = setTimeout(function () { s.blocked = false; packdeckStorage.flush(); }, s.retry_ms);
      console.error('packdeck: cannot keep the data: ' + why);
      if (!s.told) Module.ccall('packdeck_storage_failed', null, ['string'], [why]);
      s.told = true;
    },

    // Only the app's own small state is stored: what earlier visits kept besides (the delivered
    // packages) goes, and is never loaded. Left for a later visit where it cannot go now.
    purge: function () {
      var s = packdeckStorage.s;
      var tx = s.db.transaction([packdeckStorage.store], 'readwrite');
      var all = tx.objectStore(packdeckStorage.store).openCursor();
      all.onsuccess = function () {
        var c = all.result;
        if (!c) return;
        var key = String(c.key);
        if (key.indexOf(s.dir + '/') === 0 && !s.kept[key]) c.delete();
        c.continue();
      };
    },

    // One write-back of the changes so far, in one transaction.
    flush: function () {
      var s = packdeckStorage.s;
      var paths = Object.keys(s.pending);
      if (!s.db || !paths.length || s.blocked) return;
      if (s.busy) { s.again = true; return; }
      s.busy = true;
      var batch = {}, written = [], newer = [], failure = null, tx;
      paths.forEach(function (p) { batch[p] = s.pending[p]; });
      try {
        tx = s.db.transaction([packdeckStorage.store], 'readwrite');
      } catch (e) {
        s.busy = false;
        return packdeckStorage.failed(packdeckStorage.why(e));
      }
      var store = tx.objectStore(packdeckStorage.store);
      paths.forEach(function (path) {
        var change = batch[path];
        var req = store.get(path);
        req.onsuccess = function () {
          // Another tab's later record stands; this tab takes it up instead.
          if (packdeckStorage.time(req.result) >= change.at) return newer.push(path);
          try {
            if (change.removed || !FS.analyzePath(path).exists) {
              if (req.result) store.delete(path);
            } else {
              store.put({timestamp: new Date(change.at), mode: FS.stat(path).mode, contents: FS.readFile(path)}, path);
            }
            written.push(path);
          } catch (e) {
            failure = failure || e;
            try { tx.abort(); } catch (ignored) {}
          }
        };
      });
      var done = function (ok) {
        s.busy = false;
        s.flushes++;
        if (ok) {
          s.told = false;
          s.retry_ms = 0;
          written.forEach(function (p) {
            if (s.pending[p] === batch[p]) delete s.pending[p];
            s.held[p] = batch[p].at;
          });
          if (newer.length) packdeckStorage.take_up(newer);
          if (written.length && s.channel) s.channel.postMessage({paths: written});
        } else {
          // The stored copies stay as they were; the changes wait for the next write-back.
          packdeckStorage.failed(packdeckStorage.why(failure || tx.error));
        }
        if (s.again) { s.again = false; packdeckStorage.flush(); }
      };
      tx.oncomplete = function () { done(true); };
      // A full quota aborts the transaction (with or without an error event before).
      tx.onabort = function () { done(false); };
    },
  },

  // Mounts `dir`, keeping the files named in `kept` (comma-separated) across visits; `done(ok)`
  // once what an earlier visit kept is in place.
  packdeck_js_mount_storage__deps: ['$packdeckStorage'],
  packdeck_js_mount_storage: function (dir, kept, done) {
    var path = UTF8ToString(dir);
    var s = packdeckStorage.s = Module.packdeckStorage = {
      dir: path, kept: {}, pending: {}, held: {}, busy: false, again: false, applying: false, blocked: false, flushes: 0,
      failures: [], db: null, channel: null,
    };
    UTF8ToString(kept).split(',').filter(Boolean).forEach(function (name) { s.kept[path + '/' + name] = true; });
    var finish = function (ok) { {{{ makeDynCall('vi', 'done') }}}(ok ? 1 : 0); };
    // Every write there ends with a rename into place; a removal is an unlink.
    var changed = function (p, removed) {
      if (s.applying || !s.kept[p]) return;
      s.pending[p] = {at: Math.max(Date.now(), (s.held[p] || 0) + 1), removed: removed};
      s.blocked = false;  // a new change is tried at once; a user who acts again hears again
      s.told = false;
    };
    var rename = FS.rename, unlink = FS.unlink;
    FS.rename = function (a, b) {
      var r = rename.apply(FS, arguments);
      changed(a, true);
      changed(b, false);
      return r;
    };
    FS.unlink = function (a) {
      var r = unlink.apply(FS, arguments);
      changed(a, true);
      return r;
    };
    FS.mkdirTree(path);
    var open;
    try {
      open = indexedDB.open(path, packdeckStorage.version);
    } catch (e) {
      console.error('packdeck: cannot read the stored data: ' + e);
      return finish(false);
    }
    open.onupgradeneeded = function () {
      var db = open.result;
      if (!db.objectStoreNames.contains(packdeckStorage.store))
        db.createObjectStore(packdeckStorage.store).createIndex('timestamp', 'timestamp', {unique: false});
    };
    open.onerror = function () {
      console.error('packdeck: cannot read the stored data: ' + packdeckStorage.why(open.error));
      finish(false);
    };
    open.onsuccess = function () {
      s.db = open.result;
      if (typeof BroadcastChannel !== 'undefined') {
        s.channel = new BroadcastChannel('packdeck-storage:' + path);
        s.channel.onmessage = function (e) {
          if (e.data && Array.isArray(e.data.paths)) packdeckStorage.take_up(e.data.paths);
        };
      }
      var tx = s.db.transaction([packdeckStorage.store], 'readonly');
      var store = tx.objectStore(packdeckStorage.store);
      Object.keys(s.kept).forEach(function (p) {
        var req = store.get(p);
        req.onsuccess = function () { if (req.result && req.result.contents) packdeckStorage.apply(p, req.result); };
      });
      tx.oncomplete = function () {
        finish(true);
        packdeckStorage.purge();
      };
      tx.onabort = function () {
        console.error('packdeck: cannot read the stored data: ' + packdeckStorage.why(tx.error));
        finish(false);
      };
    };
  },

  packdeck_js_flush_storage__deps: ['$packdeckStorage'],
  packdeck_js_flush_storage: function () {
    if (packdeckStorage.s) packdeckStorage.flush();
  },
});
