// Keeps the app's files after the first visit, so it starts with no network. A page's
// request is answered from the cache first; what the cache lacks (a test's script) goes to the
// network.
var CACHE = 'packdeck-@VERSION@';
var FILES = @FILES@;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(FILES); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('packdeck-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// The product's big files come when first needed (assets/NAME): each is kept once fetched, so
// what the user has opened opens again with no network.
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.match(event.request, {ignoreSearch: true}).then(function (hit) {
    if (hit) return hit;
    return fetch(event.request).then(function (response) {
      var url = new URL(event.request.url);
      if (response.ok && url.origin === self.location.origin && url.pathname.indexOf('/assets/') >= 0) {
        var copy = response.clone();
        event.waitUntil(caches.open(CACHE).then(function (c) { return c.put(event.request, copy); }));
      }
      return response;
    });
  }));
});
