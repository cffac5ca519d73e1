// The page's accessible layer: elements over the canvas, one for each thing the app draws that a
// screen reader should find (buttons, headings, words, pictures, the figure, progress, state cards,
// the device's dialogs), placed where it is drawn, named in the user's language. The program sends
// the whole list only when it changed; this side rewrites only the elements that differ. The
// layer takes no pointer events (taps reach the canvas), is invisible (the canvas draws what is
// seen, the focus ring included), and its buttons are real buttons: Enter, Space and a screen
// reader's double tap click them, and the click runs what a tap on the drawing runs.
mergeInto(LibraryManager.library, {
  $packdeckA11y__deps: ['$packdeckA11yMake'],
  $packdeckA11y: {
    elements: {},   // key -> element
    items: {},      // key -> the item as last written
    heading: '',    // the screen's first heading, to tell a new screen
    inLayer: false, // the focus is in the layer (the user moves by keyboard or screen reader)
    started: false,
  },

  $packdeckA11yMake: function (item) {
    var tag = {button: 'button', link: 'button', radio: 'button', heading: 'h1', text: 'p'}[item.role] || 'div';
    var el = document.createElement(tag);
    if (tag === 'button') el.type = 'button';
    el.dataset.key = item.key;
    if (item.role === 'figure') {
      // The figure: a picture, and over it the turn action a screen reader offers as a slider.
      el.setAttribute('role', 'img');
      var turn = document.createElement('div');
      turn.setAttribute('role', 'slider');
      turn.tabIndex = 0;
      turn.dataset.key = item.key;
      turn.dataset.turn = '1';
      turn.setAttribute('aria-valuemin', '0');
      turn.setAttribute('aria-valuemax', '359');
      turn.setAttribute('aria-orientation', 'horizontal');
      el.packdeckTurn = turn;
    }
    return el;
  },

  packdeck_js_a11y_start__deps: ['$packdeckA11y'],
  packdeck_js_a11y_start: function () {
    var a = packdeckA11y, layer = document.getElementById('a11y');
    if (!layer || a.started) return;
    a.started = true;
    var keyOf = function (el) {
      for (; el && el !== layer; el = el.parentNode) if (el.dataset && el.dataset.key) return el.dataset.key;
      return '';
    };
    var focusable = function (el) { return el.tagName === 'BUTTON' || (el.dataset && el.dataset.turn); };
    layer.addEventListener('click', function (e) {
      var t = e.target.closest ? e.target.closest('button') : null;
      if (!t || !layer.contains(t)) return;
      Module.ccall('packdeck_a11y_activate', 'number', ['string'], [t.dataset.key]);
    });
    layer.addEventListener('focusin', function (e) {
      a.inLayer = true;
      // The program scrolls its canvas to what takes the focus, and places the layer again;
      // the browser's own scroll into view would only shift the layer off the drawing.
      layer.scrollTop = layer.scrollLeft = 0;
      Module.ccall('packdeck_a11y_focus', null, ['string'], [focusable(e.target) ? keyOf(e.target) : '']);
    });
    layer.addEventListener('focusout', function (e) {
      if (e.relatedTarget && layer.contains(e.relatedTarget)) return;
      a.inLayer = false;
      Module.ccall('packdeck_a11y_focus', null, ['string'], ['']);
    });
    document.addEventListener('keydown', function (e) {
      if (e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey) return;
      if (e.key === 'Escape') {
        if (!e.repeat) Module.ccall('packdeck_back', null, [], []);
        e.preventDefault();
        return;
      }
      var turns = {ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1]}[e.key];
      if (turns) {
        var onFigure = e.target && e.target.dataset && e.target.dataset.turn ? e.target.dataset.key : '';
        if (Module.ccall('packdeck_a11y_turn', 'number', ['string', 'number', 'number'], [onFigure, turns[0], turns[1]]))
          e.preventDefault();
        return;
      }
      if (e.key === 'Tab') {
        // A dialog of the device holds the focus: Tab goes round its buttons.
        var dialog = layer.querySelector('[role=dialog]');
        if (!dialog) return;
        var stops = Array.prototype.filter.call(dialog.querySelectorAll('button,[data-turn]'), function (s) { return true; });
        if (!stops.length) return;
        var at = stops.indexOf(document.activeElement);
        var next = e.shiftKey ? (at <= 0 ? stops.length - 1 : at - 1) : (at < 0 || at === stops.length - 1 ? 0 : at + 1);
        stops[next].focus({preventScroll: true});
        e.preventDefault();
      }
    });
  },

  // The program's list (JSON): {lang, dir, notice, items: [{key, role, name, x, y, w, h (CSS
  // pixels), group, disabled, checked, value, action}]}, in reading order.
  packdeck_js_a11y_update__deps: ['$packdeckA11y', '$packdeckA11yMake', 'packdeck_js_a11y_start'],
  packdeck_js_a11y_update: function (json) {
    var a = packdeckA11y, layer = document.getElementById('a11y');
    if (!layer) return;
    _packdeck_js_a11y_start();
    var tree = JSON.parse(UTF8ToString(json));
    var html = document.documentElement;
    if (html.lang !== tree.lang) html.lang = tree.lang;
    if (html.dir !== tree.dir) html.dir = tree.dir;
    var notice = document.getElementById('a11y-notice');
    if (notice && notice.textContent !== tree.notice) notice.textContent = tree.notice;

    var hadFocus = document.activeElement, focusWasHere = layer.contains(hadFocus);
    var seen = {}, groups = [], heading = '';
    var place = function (el, item, parent) {
      var px = parent ? parent.x : 0, py = parent ? parent.y : 0;
      el.style.left = (item.x - px) + 'px';
      el.style.top = (item.y - py) + 'px';
      el.style.width = item.w + 'px';
      el.style.height = item.h + 'px';
    };
    var set = function (el, name, value) {
      if (value === null) { if (el.hasAttribute(name)) el.removeAttribute(name); }
      else if (el.getAttribute(name) !== value) el.setAttribute(name, value);
    };
    tree.items.forEach(function (item, i) {
      var el = a.elements[item.key];
      if (el && (a.items[item.key].role !== item.role)) { el.remove(); el = null; }
      var fresh = !el;
      if (fresh) el = a.elements[item.key] = packdeckA11yMake(item);
      a.items[item.key] = item;
      seen[item.key] = true;
      var parent = item.group >= 0 ? tree.items[item.group] : null;
      place(el, item, parent);
      switch (item.role) {
      case 'link': case 'radio': set(el, 'role', item.role); break;
      case 'img': set(el, 'role', 'img'); break;
      case 'progressbar': set(el, 'role', 'progressbar'); break;
      case 'status': set(el, 'role', 'status'); break;
      case 'radiogroup': set(el, 'role', 'radiogroup'); break;
      case 'dialog': set(el, 'role', 'dialog'); set(el, 'aria-modal', 'true'); el.tabIndex = -1; break;
      case 'heading': el.tabIndex = -1; break;
      }
      var texty = item.role === 'button' || item.role === 'link' || item.role === 'radio' || item.role === 'heading' ||
                  item.role === 'text' || item.role === 'status';
      if (texty) {
        // A state card is written after it is in place, so that it is heard as a change.
        if (item.role === 'status' && fresh) setTimeout(function () { el.textContent = a.items[item.key] ? a.items[item.key].name : ''; }, 50);
        else if (el.textContent !== item.name) el.textContent = item.name;
      } else {
        set(el, 'aria-label', item.name || null);
      }
      set(el, 'aria-disabled', item.disabled ? 'true' : null);
      if (item.role === 'radio') set(el, 'aria-checked', item.checked ? 'true' : 'false');
      if (item.role === 'progressbar') {
        set(el, 'aria-valuemin', '0');
        set(el, 'aria-valuemax', '100');
        set(el, 'aria-valuenow', String(item.value));
      }
      if (item.role === 'figure') {
        var turn = el.packdeckTurn;
        set(turn, 'aria-label', item.action);
        set(turn, 'aria-valuenow', String(item.value));
        set(turn, 'aria-valuetext', item.value + '\u00b0');
        place(turn, item, parent);
      }
      if (item.role === 'heading' && !heading) heading = item.name;
      // In reading order, each inside its group.
      var box = parent ? a.elements[tree.items[item.group].key] : layer;
      var after = box === layer ? (groups.length ? groups[groups.length - 1] : null) : box.packdeckLast;
      var want = after ? after.nextSibling : box.firstChild;
      if (want !== el || el.parentNode !== box) box.insertBefore(el, want);
      var last = el;
      if (el.packdeckTurn) {
        if (el.nextSibling !== el.packdeckTurn) box.insertBefore(el.packdeckTurn, el.nextSibling);
        last = el.packdeckTurn;
      }
      if (box === layer) groups.push(last); else box.packdeckLast = last;
      if (item.role === 'dialog' || item.role === 'radiogroup') el.packdeckLast = null;
    });
    Object.keys(a.elements).forEach(function (key) {
      if (seen[key]) return;
      var el = a.elements[key];
      if (el.packdeckTurn) el.packdeckTurn.remove();
      el.remove();
      delete a.elements[key];
      delete a.items[key];
    });
    // The focus stays where it was; a dialog that opens takes it; on a new screen a keyboard or
    // screen-reader user starts at its heading.
    var dialog = layer.querySelector('[role=dialog]');
    if (hadFocus && hadFocus !== document.activeElement && layer.contains(hadFocus)) hadFocus.focus({preventScroll: true});
    var away = !layer.contains(document.activeElement);
    if (dialog && !dialog.contains(document.activeElement)) {
      if (focusWasHere || document.activeElement === document.body || !document.activeElement) dialog.focus({preventScroll: true});
    } else if (focusWasHere && away) {
      var h = layer.querySelector('h1');
      if (h) h.focus({preventScroll: true});
    }
    a.heading = heading;
  },

  // The user asked for less motion.
  packdeck_js_reduce_motion: function () {
    return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
  },
});
