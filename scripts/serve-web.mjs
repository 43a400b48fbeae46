// A static file server for build-web/, with the caching a real host should have: the files
// named by their content's hash (the program, the stage's files and their list) are kept by the
// browser for a year without asking again; the others (index.html, the service worker, the web
// app manifest and its icons) are asked for again each time and answered "not modified" by
// their ETag. What compresses is sent Brotli-compressed where the build made a copy so
// (FILE.br, app/web/precompress.mjs) and the browser accepts it, otherwise gzip-compressed. Used
// Parts of a file are sent as asked for (Range: one part, or several as multipart/byteranges),
// never compressed: the page reads a packed stage (.toystage) that way. Used
// by scripts/serve-web.sh and by tests/web and bench/web.
import { createServer } from "node:http";
import { createHash } from "node:crypto";
import { readFile } from "node:fs/promises";
import { networkInterfaces } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { gzipSync } from "node:zlib";
import { pathToFileURL } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".jpg": "image/jpeg",
  ".ogg": "audio/ogg",
  ".mp4": "video/mp4",
  ".ttf": "font/ttf",
  ".otf": "font/otf",
};
const COMPRESSED_ALREADY = new Set([".png", ".jpg", ".ogg", ".mp4", ".toystage"]);
const HASHED = /(^|\/)(s\/[0-9a-f]{20}|[a-z]+-[0-9a-f]{20})\.[a-z0-9]+$/;

// Resolves with the server and its address once it listens; `port` 0 picks a free one. `host`
// is where it listens: the loopback address unless told otherwise. `allowOrigin` lets pages of
// other sites read the files (Access-Control-Allow-Origin: "*" or one origin), and their parts
// unless `exposeRanges` is false (a preflight allowing Range, Content-Range exposed). `ranges`
// false makes it a server that ignores Range and sends the whole file; `multipart` false one
// that sends one part, and the whole file for several.
export function serve(folder, port = 0, host = "127.0.0.1", { allowOrigin, ranges = true, exposeRanges = true, multipart = true } = {}) {
  const root = resolve(folder);
  const made = new Map();  // file -> { gzip, etag }, for the files as they were when first asked for
  const server = createServer(async (req, res) => {
    if (allowOrigin) {
      res.setHeader("Access-Control-Allow-Origin", allowOrigin);
      if (exposeRanges) res.setHeader("Access-Control-Expose-Headers", "Content-Range, Accept-Ranges");
      if (req.method === "OPTIONS") {
        if (exposeRanges) res.setHeader("Access-Control-Allow-Headers", "Range");
        res.writeHead(204).end();
        return;
      }
    }
    const path = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    const file = normalize(join(root, path === "/" ? "index.html" : path));
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    let body;
    try {
      body = await readFile(file);
    } catch {
      res.writeHead(404).end();
      return;
    }
    const ext = extname(file);
    const accepts = req.headers["accept-encoding"] || "";
    let encoding = null;
    if (!COMPRESSED_ALREADY.has(ext) && /\bbr\b/.test(accepts))
      body = await readFile(file + ".br").then(br => { encoding = "br"; return br; }, () => body);
    if (!encoding && !COMPRESSED_ALREADY.has(ext) && /\bgzip\b/.test(accepts)) encoding = "gzip";
    const etag = '"' + createHash("sha256").update(body).digest("hex").slice(0, 32) + (encoding ? "-" + encoding : "") + '"';
    const headers = {
      "Content-Type": TYPES[ext] || "application/octet-stream",
      "Cache-Control": HASHED.test(file.slice(root.length)) ? "public, max-age=31536000, immutable" : "no-cache",
      "ETag": etag,
      "Vary": "Accept-Encoding",
    };
    if (req.headers["if-none-match"] === etag) {
      res.writeHead(304, headers).end();
      return;
    }
    if (encoding === "gzip") {
      let m = made.get(file);
      if (!m || m.etag !== etag) made.set(file, m = { etag, gzip: gzipSync(body, { level: 9 }) });
      body = m.gzip;
    }
    if (encoding) headers["Content-Encoding"] = encoding;
    else if (ranges) headers["Accept-Ranges"] = "bytes";
    let parts = !encoding && ranges && req.headers.range ? byteRanges(req.headers.range, body.length) : null;
    if (!multipart && parts && parts.length > 1) parts = null;
    if (parts === "unsatisfiable") {
      res.writeHead(416, { "Content-Range": `bytes */${body.length}` }).end();
      return;
    }
    if (parts) [body] = partial(body, parts, headers);
    headers["Content-Length"] = body.length;
    res.writeHead(parts ? 206 : 200, headers);
    res.end(req.method === "HEAD" ? undefined : body);
  });
  return new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, host, () => ok({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

// The parts a Range header asks for, as [first, last] byte pairs within `size`; null when it is
// not one this server reads (then the whole file goes), "unsatisfiable" when none lies within.
function byteRanges(header, size) {
  const m = /^bytes=(.+)$/.exec(header.trim());
  if (!m) return null;
  const parts = [];
  for (const one of m[1].split(",")) {
    const r = /^\s*(\d*)-(\d*)\s*$/.exec(one);
    if (!r || (r[1] === "" && r[2] === "")) return null;
    const [first, last] = r[1] === "" ? [Math.max(0, size - Number(r[2])), size - 1] : [Number(r[1]), r[2] === "" ? size - 1 : Math.min(Number(r[2]), size - 1)];
    if (first <= last && first < size) parts.push([first, last]);
  }
  return parts.length ? parts : "unsatisfiable";
}

// The body of a 206 answer: one part as it is, several as multipart/byteranges.
function partial(body, parts, headers) {
  const total = body.length;
  if (parts.length === 1) {
    const [first, last] = parts[0];
    headers["Content-Range"] = `bytes ${first}-${last}/${total}`;
    return [body.subarray(first, last + 1)];
  }
  const boundary = "toystage" + createHash("sha256").update(parts.join(",")).digest("hex").slice(0, 16);
  const pieces = [];
  for (const [first, last] of parts) {
    pieces.push(Buffer.from(`\r\n--${boundary}\r\nContent-Type: ${headers["Content-Type"]}\r\nContent-Range: bytes ${first}-${last}/${total}\r\n\r\n`));
    pieces.push(body.subarray(first, last + 1));
  }
  pieces.push(Buffer.from(`\r\n--${boundary}--\r\n`));
  headers["Content-Type"] = `multipart/byteranges; boundary=${boundary}`;
  return [Buffer.concat(pieces)];
}

// The machine's addresses on its networks (IPv4, not the loopback).
export function networkAddresses() {
  return Object.values(networkInterfaces()).flat().filter(a => a && a.family === "IPv4" && !a.internal).map(a => a.address);
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const args = process.argv.slice(2);
  const lan = args.includes("--lan");
  const [folder = "build-web", port = "8080"] = args.filter(a => a !== "--lan");
  const { server } = await serve(folder, Number(port), lan ? "0.0.0.0" : "127.0.0.1");
  const at = server.address().port;
  console.log(`serving ${folder} at http://127.0.0.1:${at}/ (Ctrl+C stops)`);
  if (lan) for (const a of networkAddresses()) console.log(`on the network: http://${a}:${at}/`);
}
