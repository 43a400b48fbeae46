// The service worker of one build: it keeps every file of the build (the page, the program, the
// stage's files and their list) in a cache named after the build, and answers the page from it,
// so that a visit after the first downloads none of them and starts without a network. A new
// build's worker fills a cache of its own while the old one still serves; it takes over only at
// the next visit, so a page never gets files of two builds: the page that opens while a new
// build waits asks it to take over when no other page of the build is open, and loads again
// from it (index.html). A cache that cannot be filled (the storage is full) leaves the page to
// the network.
const BUILD = "%BUILD%";
const FILES = %FILES%;
const CACHE = "toystage-" + BUILD;

self.addEventListener("install", event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).catch(async e => {
    await caches.delete(CACHE);
    for (const page of await self.clients.matchAll({ includeUncontrolled: true }))
      page.postMessage({ toystage: "not kept", why: String(e && e.name === "QuotaExceededError" ? "the browser's storage is full" : e) });
    throw e;
  }));
});

self.addEventListener("message", event => {
  if (event.data !== "take over") return;
  event.waitUntil(self.clients.matchAll({ type: "window", includeUncontrolled: true }).then(pages => {
    if (pages.length === 1) return self.skipWaiting();
  }));
});

self.addEventListener("activate", event => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("toystage-") && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", event => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(request.mode === "navigate" ? "./" : request, { ignoreSearch: request.mode === "navigate" });
    return kept || fetch(request);
  })());
});
