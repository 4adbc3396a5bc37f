// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the page's files, so that after one visit the game loads and plays with no network.
// The build names the cache by the files' contents: a new build installs a new cache and drops
// the old one.
'use strict';
const Cache = 'vorngame-@VERSION@';
const Files = ['./', @FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Cache).then((c) => c.addAll(Files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('vorngame-') && n !== Cache)
                                       .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The kept file when there is one, else the network's.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(Cache).then((c) => c.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
