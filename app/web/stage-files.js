"use strict";
// A stage's files in the page's file system, fetched by the list the build made of them
// (stage-HASH.json: each file's path, its address, its size and, for the files the start does
// not read whole, the few bytes the stage's loading reads: its headers). The files the first
// frame reads whole come before the program starts; every other file is put in place as far as
// its headers at once, and whole when it arrives, in the list's order (the road's), after the
// first frame. A file the program must read whole before it has arrived is fetched there and
// then: the frame waits for it. A file that does not arrive is reported once with its path and
// is missing, as a file missing from the stage's folder is.
//
// A packed stage opened in place of the demo (`pack`, see PackLink) takes the place of the
// list's stage files; its members are entries of the same kind, parts of one file in the file
// system (`file`, at `at`), fetched as parts of the pack's link.
class StageFiles {
  constructor(listUrl, progress, pack) {
    this.listUrl = listUrl;
    this.progress = progress || (() => {});
    this.pack = pack || null;  // { link: a PackLink, or null for a pack the page has whole }
    this.byPath = new Map();  // path -> { entry, state: "head" | "coming" | "whole" | "failed", data }
    this.fs = null;
    this.folders = new Set();
    this.awaited = [];  // [path, ms after navigation] of each file the program waited for
    this.reported = new Set();
    this.decoded = new DecodedAhead();
  }

  // Fetches the list and the files needed whole before the start, at most 6 at a time.
  async first() {
    const res = await fetch(this.listUrl);
    if (!res.ok) throw new Error(this.listUrl + " did not load (" + res.status + ")");
    this.list = (await res.json()).files;
    if (this.pack) {
      this.list = this.list.filter(e => !e.path.startsWith("/stage/"));
      if (this.pack.link) this.list = this.list.concat(await this.pack.link.entries());
    }
    for (const entry of this.list) this.byPath.set(entry.path, { entry, state: entry.head ? "head" : "coming" });
    const needed = this.list.filter(e => !e.head);
    const total = needed.reduce((n, e) => n + e.size, 0) || 1;
    let done = 0;
    await this.each(needed, 6, async entry => {
      const f = this.byPath.get(entry.path);
      f.data = entry.data || await this.fetchOne(entry).catch(e => { this.fail(entry, e.message); return null; });
      delete entry.data;
      done += entry.size;
      this.progress(done / total);
    });
  }

  // Into the file system (once the program's runtime has one): the whole files and the heads.
  place(fs) {
    this.fs = fs;
    const sized = new Set();
    for (const [path, f] of this.byPath) {
      const e = f.entry;
      this.makeFolder(e.file || path);
      if (e.file && !sized.has(e.file)) {  // a pack's file: its size first, its parts as they come
        sized.add(e.file);
        fs.close(fs.open(e.file, "w"));
        fs.truncate(e.file, e.fileSize);
      }
      if (f.state === "coming" && f.data) {
        this.write(e, f.data);
        if (!e.file) this.decoded.offer(path, f.data);
        f.state = "whole";
        f.data = null;
      } else if (f.state === "head") {
        const s = fs.open(e.file || path, e.file ? "r+" : "w");
        for (const [at, piece] of e.head) {
          const bytes = typeof piece === "string" ? StageFiles.bytes(atob(piece)) : piece;
          fs.write(s, bytes, 0, bytes.length, at);
        }
        fs.close(s);
        if (!e.file) fs.truncate(path, e.size);  // the headers' readers look at the size (the end)
      }
    }
  }

  write(entry, data) {
    if (!entry.file) return this.fs.writeFile(entry.path, data);
    const s = this.fs.open(entry.file, "r+");
    this.fs.write(s, data, 0, data.length, entry.at);
    this.fs.close(s);
  }

  // The rest, in the list's order, two at a time.
  rest() {
    const left = this.list.filter(e => this.byPath.get(e.path).state === "head");
    this.restDone = this.each(left, 2, async entry => {
      const data = await this.fetchOne(entry).catch(e => { this.fail(entry, e.message); return null; });
      if (data) this.whole(entry.path, data);
    });
    return this.restDone;
  }

  // The program reads `path` whole: here once it is (a fetch that holds the frame, when not yet).
  awaitWhole(path) {
    const f = this.byPath.get(path);
    if (!f || f.state !== "head") return;
    this.awaited.push([path, Math.round(performance.now())]);
    const xhr = new XMLHttpRequest();
    xhr.open("GET", f.entry.url, false);
    xhr.overrideMimeType("text/plain; charset=x-user-defined");  // the bytes, as a synchronous request allows
    if (f.entry.file) xhr.setRequestHeader("Range", PackLink.range(f.entry));
    try {
      xhr.send();
    } catch (e) {
      this.fail(f.entry, e.message || "the connection failed");
      return;
    }
    if (xhr.status !== (f.entry.file ? 206 : 200)) {
      this.fail(f.entry, "the server answered " + xhr.status);
      return;
    }
    const data = StageFiles.bytes(xhr.responseText);
    if (data.length !== f.entry.size) {
      this.fail(f.entry, "it came cut short (" + data.length + " of " + f.entry.size + " bytes)");
      return;
    }
    this.whole(path, data);
  }

  whole(path, data) {
    const f = this.byPath.get(path);
    if (f.state === "whole" || f.state === "failed") return;
    if (this.fs) {
      this.write(f.entry, data);
      if (!f.entry.file) this.decoded.offer(path, data);
      f.state = "whole";
    } else {
      f.data = data;
      f.state = "coming";
    }
  }

  fail(entry, why) {
    const f = this.byPath.get(entry.path);
    if (f.state === "failed") return;
    f.state = "failed";
    f.data = null;
    this.failed = true;
    // A pack's member stays as far as it came, and its hash refuses it.
    if (this.fs && !entry.file) try { this.fs.unlink(entry.path); } catch (e) { /* not placed */ }
    console.error("toystage: " + entry.path.replace(/^\/stage\//, "") + " did not download (" + why +
                  "); the stage goes on without it");
  }

  async fetchOne(entry) {
    const res = await fetch(entry.url, entry.file ? { headers: { Range: PackLink.range(entry) } } : {});
    if (res.status !== (entry.file ? 206 : 200)) throw new Error("the server answered " + res.status);
    const data = new Uint8Array(await res.arrayBuffer());
    if (data.length !== entry.size) throw new Error("it came cut short (" + data.length + " of " + entry.size + " bytes)");
    return data;
  }

  async each(entries, at, job) {
    let next = 0;
    const worker = async () => { while (next < entries.length) await job(entries[next++]); };
    await Promise.all(Array.from({ length: Math.min(at, entries.length) }, worker));
  }

  // Each folder made once: one there already costs the file system a thrown error.
  makeFolder(path) {
    let at = "";
    for (const part of path.split("/").slice(1, -1)) {
      at += "/" + part;
      if (this.folders.has(at)) continue;
      this.folders.add(at);
      try { this.fs.mkdir(at); } catch (e) { /* there already */ }
    }
  }

  // The bytes of a string of char codes 0-255 (atob's, or a response read as text).
  static bytes(text) {
    const data = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) data[i] = text.charCodeAt(i) & 0xff;
    return data;
  }
}

// A packed stage read from its link in parts (HTTP Range), so that it starts as the demo does:
// the end of the file first (the zip directory, and stage.json beside it), then in one go, as
// several parts of one request each, the members the start reads whole (text, anything
// deflated) and the few bytes of every other member that the stage's loading reads (its header
// in the archive and its file's headers, found as pack_stage.py finds them for the demo's
// files); then StageFiles fetches the rest in the road's order, a member at a time. Each member
// is checked against its manifest's hash by the program as it is read. A server that answers
// with the whole file (no Range) has it taken as it comes; a site that does not let this page
// ask for parts has that said, and the whole file fetched.
class PackLink {
  constructor(url, file, say) {
    this.url = url;
    this.file = file;  // where it goes in the file system
    this.say = say || (() => {});
  }

  static range(entry) { return "bytes=" + entry.at + "-" + (entry.at + entry.size - 1); }

  async entries() {
    let res;
    try {
      res = await fetch(this.url, { headers: { Range: "bytes=-" + PackLink.TAIL } });
    } catch (e) {
      if (!navigator.onLine) throw new Error("the stage at " + this.url + " cannot be fetched: the browser is offline");
      return this.whole(" does not let this page ask for parts of its files (Range)");
    }
    if (res.status === 200) return this.whole("", res);
    if (res.status !== 206) throw new Error("the stage at " + this.url + " cannot be fetched (HTTP " + res.status + ")");
    const told = /^bytes (\d+)-(\d+)\/(\d+)$/.exec(res.headers.get("Content-Range") || "");
    if (!told) return this.whole(" does not let this page read which part of its files it sends (Content-Range)");
    this.size = Number(told[3]);
    this.pieces = [[Number(told[1]), new Uint8Array(await res.arrayBuffer())]];
    const members = await this.directory();
    if (!members) return this.whole("");
    return this.members(members);
  }

  // The whole file, as a plain download: the page says why when a site allows no parts.
  async whole(why, res) {
    const from = new URL(this.url, location.href).origin;
    if (why) {
      this.say("Loading the whole stage: " + from + why);
      console.warn("toystage: " + from + why + "; the stage at " + this.url + " is fetched whole before it starts");
    }
    try {
      res = res || await fetch(this.url);
    } catch (e) {
      // A browser says no more of a site that does not let this page read its files than of a
      // failed connection: the other site is named, and what it has to allow.
      if (from !== location.origin)
        throw new Error("the stage at " + this.url + " cannot be fetched: " + from + " is another site, and either it cannot be " +
                        "reached or it does not let other sites' pages read its files (Access-Control-Allow-Origin)");
      throw new Error("the stage at " + this.url + " cannot be fetched (" + e.message + ")");
    }
    if (!res.ok) throw new Error("the stage at " + this.url + " cannot be fetched (HTTP " + res.status + ")");
    const data = new Uint8Array(await res.arrayBuffer());
    return [{ path: this.file, url: this.url, size: data.length, data }];
  }

  // The bytes from `at`, `n` of them, where a piece fetched holds them all; else null.
  bytes(at, n) {
    for (const [from, data] of this.pieces)
      if (at >= from && at + n <= from + data.length) return data.subarray(at - from, at + n - from);
    return null;
  }

  // The central directory's members, [{name, method, at, size}] by their place in the file;
  // null where this reader cannot follow it (ZIP64, or a directory that does not add up): the
  // program then reads the whole file and says what is wrong with it.
  async directory() {
    const [tailAt, tail] = this.pieces[0];
    const view = new DataView(tail.buffer, tail.byteOffset, tail.byteLength);
    let end = -1;
    for (let i = tail.length - 22; i >= 0 && end < 0; --i) if (view.getUint32(i, true) === 0x06054b50) end = i;
    if (end < 0) return null;
    const count = view.getUint16(end + 10, true), dirSize = view.getUint32(end + 12, true), dirAt = view.getUint32(end + 16, true);
    if (count === 0xffff || dirAt === 0xffffffff || dirAt + dirSize > tailAt + end) return null;
    if (dirAt < tailAt) this.pieces.push(...await this.fetchParts([[dirAt, tailAt - 1]]));
    const dir = this.bytes(dirAt, dirSize);
    if (!dir) return null;
    const d = new DataView(dir.buffer, dir.byteOffset, dir.byteLength);
    const members = [];
    for (let i = 0, at = 0; i < count; ++i) {
      if (at + 46 > dir.length || d.getUint32(at, true) !== 0x02014b50) return null;
      const nameLength = d.getUint16(at + 28, true);
      members.push({ name: new TextDecoder().decode(dir.subarray(at + 46, at + 46 + nameLength)), method: d.getUint16(at + 10, true),
                     packed: d.getUint32(at + 20, true), at: d.getUint32(at + 42, true) });
      at += 46 + nameLength + d.getUint16(at + 30, true) + d.getUint16(at + 32, true);
    }
    members.sort((a, b) => a.at - b.at);
    members.forEach((m, i) => { m.size = (i + 1 < members.length ? members[i + 1].at : dirAt) - m.at; });
    this.dirAt = dirAt;
    return members.some(m => m.size < 30 + m.packed) ? null : members;
  }

  async members(members) {
    const kind = m => m.method === 0 && PackLink.HEADS[m.name.toLowerCase().split(".").pop()];
    // The members read whole at the start come with a first look at the others'; then those
    // the manifest names for the first frame, and a longer look where the first did not reach
    // the headers; past that, the whole member.
    const wanted = members.filter(m => !kind(m)).map(m => [m.at, m.at + m.size - 1]);
    const heads = new Map(), whole = new Set();
    let left = members.filter(kind), road = [];
    for (const times of [1, 16]) {
      for (const m of left) {
        const k = kind(m), end = m.at + m.size;
        wanted.push([m.at, Math.min(end, m.at + 30 + 2 * m.name.length + 64 + k.look * times) - 1]);
        if (k.tail) wanted.push([Math.max(m.at, end - k.tail * Math.min(times, 2)), end - 1]);
      }
      this.pieces.push(...await this.fetchParts(wanted.splice(0)));
      for (const m of left) {
        const h = this.head(m, kind(m));
        if (h) heads.set(m, h);
      }
      if (times === 1) {
        const order = await this.order(members);
        for (const m of order.start.filter(kind)) {
          whole.add(m);
          wanted.push([m.at, m.at + m.size - 1]);
        }
        road = order.road;
      }
      left = left.filter(m => !heads.has(m) && !whole.has(m));
    }
    this.pieces.push(...await this.fetchParts(left.map(m => [m.at, m.at + m.size - 1])));
    const entry = m => {
      const e = { path: this.file + "/" + m.name, url: this.url, file: this.file, fileSize: this.size, at: m.at, size: m.size };
      if (heads.has(m) && !whole.has(m)) e.head = heads.get(m);
      else e.data = this.bytes(m.at, m.size);
      return e;
    };
    // The directory and the end of the file, and the members: what the start reads whole,
    // then the manifest's road, then as the native decode ahead goes: sounds (a press plays one
    // at once), videos, then pictures, the smallest first.
    const roadAt = new Map(road.map((m, i) => [m, i]));
    const rank = m => !heads.has(m) || whole.has(m) ? [0, 0] : roadAt.has(m) ? [1, roadAt.get(m)] : [2, kind(m).rank];
    const list = [{ path: this.file + ":directory", url: this.url, file: this.file, fileSize: this.size, at: this.dirAt,
                    size: this.size - this.dirAt, data: this.bytes(this.dirAt, this.size - this.dirAt) }];
    const order = (a, b) => { const [x, y] = [rank(a), rank(b)]; return x[0] - y[0] || x[1] - y[1] || a.size - b.size || a.at - b.at; };
    return list.concat(members.sort(order).map(entry));
  }

  // The members the manifest names for the first frame and for the road after it (toystage
  // pack --order), as the page has them from its first round; none where it names none or
  // cannot be read here (the program then says what is wrong with it).
  async order(members) {
    const byName = new Map(members.map(m => [m.name, m]));
    const manifest = byName.get("manifest.json"), none = { start: [], road: [] };
    const local = manifest && this.bytes(manifest.at, 30);
    if (!local) return none;
    const lv = new DataView(local.buffer, local.byteOffset, 30);
    const data = this.bytes(manifest.at + 30 + lv.getUint16(26, true) + lv.getUint16(28, true), manifest.packed);
    if (!data) return none;
    try {
      const text = manifest.method === 0 ? new TextDecoder().decode(data)
        : await new Response(new Blob([data]).stream().pipeThrough(new DecompressionStream("deflate-raw"))).text();
      const j = JSON.parse(text);
      const pick = list => Array.isArray(list) ? list.map(n => byName.get(n)).filter(Boolean) : [];
      return { start: pick(j.start), road: pick(j.road) };
    } catch (e) {
      return none;
    }
  }

  // The pieces of member `m` that a look at its headers reads, from what has been fetched:
  // its header in the archive and its file's headers; null where they are not all there.
  head(m, kind) {
    const local = this.bytes(m.at, 30);
    if (!local) return null;
    const lv = new DataView(local.buffer, local.byteOffset, 30);
    if (lv.getUint32(0, true) !== 0x04034b50) return null;
    const dataAt = m.at + 30 + lv.getUint16(26, true) + lv.getUint16(28, true);
    const size = m.packed;
    if (dataAt + size > m.at + m.size) return null;
    const prefix = this.run(dataAt, dataAt + size, true), tail = kind.tail ? this.run(dataAt, dataAt + size, false) : null;
    if (!prefix || (kind.tail && !tail)) return null;
    const pieces = kind.pieces(prefix, tail, size);
    if (!pieces) return null;
    const out = [[m.at, this.bytes(m.at, dataAt - m.at)]];
    for (const [at, n] of pieces) out.push([dataAt + at, this.bytes(dataAt + at, n)]);
    return out.every(([, b]) => b) ? out : null;
  }

  // The longest run fetched of the bytes [from, to): from its start, or up to its end.
  run(from, to, start) {
    const at = start ? from : to - 1;
    for (const [p, data] of this.pieces)
      if (at >= p && at < p + data.length)
        return start ? data.subarray(from - p, Math.min(to - p, data.length)) : data.subarray(Math.max(0, from - p), to - p);
    return null;
  }

  // `wanted` ([first, last] byte pairs), as [[first, bytes]]: near ones joined, several parts
  // to a request; one by one where a server sends only one part of what was asked.
  async fetchParts(wanted) {
    wanted = wanted.filter(([a, b]) => b >= a && !this.bytes(a, b - a + 1)).sort((x, y) => x[0] - y[0]);
    const joined = [];
    for (const [a, b] of wanted) {
      const last = joined[joined.length - 1];
      if (last && a <= last[1] + PackLink.JOIN) last[1] = Math.max(last[1], b);
      else joined.push([a, b]);
    }
    const batches = [];
    for (let i = 0; i < joined.length; i += PackLink.PARTS) batches.push(joined.slice(i, i + PackLink.PARTS));
    const got = [];
    // A server that sends the whole file for parts it was asked for sends it once: the other
    // requests are called off as the first such answer comes.
    const calls = batches.map(() => new AbortController());
    let whole = false;
    await Promise.all(batches.map(async (batch, i) => {
      let res;
      try {
        res = await fetch(this.url, { headers: { Range: "bytes=" + batch.map(([a, b]) => a + "-" + b).join(",") }, signal: calls[i].signal });
      } catch (e) {
        if (whole) return;
        throw e;
      }
      if (res.status === 200) {
        if (whole) return;
        whole = true;
        calls.forEach((c, j) => j !== i && c.abort());
        const body = new Uint8Array(await res.arrayBuffer());
        if (body.length !== this.size) throw new Error("the stage at " + this.url + " came cut short");
        got.push([0, body]);
        return;
      }
      const body = await res.arrayBuffer().then(b => new Uint8Array(b), e => { if (!whole) throw e; });
      if (whole) return;
      if (res.status !== 206) throw new Error("the stage at " + this.url + " cannot be fetched (HTTP " + res.status + ")");
      const boundary = /multipart\/byteranges;\s*boundary="?([^";]+)"?/i.exec(res.headers.get("Content-Type") || "");
      const parts = boundary ? PackLink.multipart(body, boundary[1]) : [[Number(/^bytes (\d+)-/.exec(res.headers.get("Content-Range") || "")?.[1]), body]];
      got.push(...parts);
      const has = (a, b) => parts.some(([from, data]) => a >= from && b < from + data.length);
      for (const [a, b] of batch.filter(([a, b]) => !has(a, b))) got.push(...await this.fetchParts([[a, b]]));
    }));
    return got;
  }

  // The parts of a multipart/byteranges body: [[first, bytes]].
  static multipart(body, boundary) {
    const parts = [];
    const text = new TextDecoder("latin1");
    let at = 0;
    for (;;) {
      const headers = PackLink.find(body, "\r\n\r\n", at);
      if (headers < 0) break;
      const range = /Content-Range:\s*bytes (\d+)-(\d+)\//i.exec(text.decode(body.subarray(at, headers)));
      if (!range) break;
      const from = headers + 4, n = Number(range[2]) - Number(range[1]) + 1;
      parts.push([Number(range[1]), body.subarray(from, from + n)]);
      at = from + n;
    }
    return parts;
  }

  static find(body, what, from) {
    const first = what.charCodeAt(0);
    for (let i = body.indexOf(first, from); i >= 0; i = body.indexOf(first, i + 1)) {
      let j = 1;
      while (j < what.length && body[i + j] === what.charCodeAt(j)) ++j;
      if (j === what.length) return i;
    }
    return -1;
  }
}
PackLink.TAIL = 131072;  // bytes of the end asked for first: the directory, and stage.json before it
PackLink.JOIN = 512;     // parts this near are asked for as one
PackLink.PARTS = 60;     // parts to a request
// What the loading reads of each kind of file kept stored (as pack_stage.py's head() gives it
// for the demo's files), as [offset, length] pairs within it, from the bytes of its start and of
// its end that were fetched: null where they do not reach. `look` and `tail` are the bytes of
// its start and its end the first look fetches.
PackLink.HEADS = {
  png: { rank: 3, look: 64, pieces: (p, t, size) => p.length >= Math.min(64, size) ? [[0, Math.min(64, size)]] : null },
  jpg: { rank: 3, look: 1024, pieces: p => PackLink.jpeg(p) },
  jpeg: { rank: 3, look: 1024, pieces: p => PackLink.jpeg(p) },
  ogg: { rank: 1, look: 128, tail: 4608, pieces: (p, t, size) => {
    if (p.length < 27 || p.length < 27 + p[26]) return null;
    const first = 27 + p[26] + p.subarray(27, 27 + p[26]).reduce((a, b) => a + b, 0);
    let last = -1;
    for (let i = t.length - 27; i >= 0 && last < 0; --i)
      if (t[i] === 0x4f && t[i + 1] === 0x67 && t[i + 2] === 0x67 && t[i + 3] === 0x53) last = i;
    if (first > p.length || last < 0 || last + 27 + t[last + 26] > t.length) return null;
    return [[0, first], [size - t.length + last, 27 + t[last + 26]]];
  } },
  mp4: { rank: 2, look: 6144, pieces: p => PackLink.mp4(p) },
  mov: { rank: 2, look: 6144, pieces: p => PackLink.mp4(p) },
};
PackLink.jpeg = p => {
  for (let at = 2; at + 4 <= p.length && p[at] === 0xff;) {
    const marker = p[at + 1], size = (p[at + 2] << 8) | p[at + 3];
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) return at + 2 + size <= p.length ? [[0, at + 2 + size]] : null;
    at += 2 + size;
  }
  return null;
};
PackLink.mp4 = p => {
  const v = new DataView(p.buffer, p.byteOffset, p.byteLength);
  for (let at = 0; at + 8 <= p.length;) {
    const size = v.getUint32(at), type = String.fromCharCode(...p.subarray(at + 4, at + 8));
    if (type === "mdat") return at + 16 <= p.length ? [[0, at + 16]] : null;
    if (size < 8) return null;
    at += size;
  }
  return null;
};

// Pictures and sounds decoded by the browser's own decoders, off the page's thread, as their
// files arrive, in the list's order (the road's), so that the program's first draw of a picture
// or first play of a sound finds it decoded instead of decoding it in that frame, on the page's
// only thread: pictures on a worker (decodingWorker), sounds by the audio decoder of an offline
// audio context and made 16-bit on the worker. At most the program's budget waits to be taken,
// and two files at a decoder; the rest wait for room. A file is taken once: one not ready by then
// the program decodes itself, as without this, and what comes for it later is dropped. A packed
// stage's members are left to the program, which checks each against its hash as it reads it.
class DecodedAhead {
  constructor() {
    this.budget = 0;  // until the program gives one
    this.held = 0;
    this.done = new Map();  // path -> { width, height, opaque, pixels } or { samples }
    this.waiting = [];  // [path, bytes, kind] in the order they came
    this.decoding = new Set();
    this.worker = null;
  }

  // `longest`: the seconds of the longest sound the program decodes whole (it streams longer
  // ones); `rate`: its mixer's sample frames a second, which sounds are decoded to.
  start(budget, longest, rate) {
    if (typeof Worker !== "function" || typeof OfflineAudioContext !== "function" || typeof DecompressionStream !== "function")
      return;  // all decoded by the program
    this.budget = budget;
    this.longest = longest;
    this.rate = rate;
    this.worker = new Worker(URL.createObjectURL(new Blob(["(" + decodingWorker + ")()"], { type: "text/javascript" })));
    this.worker.onmessage = ({ data }) => this.arrived(data.path, data.pixels || data.samples ? data : null);
    this.jpeg = typeof ImageDecoder === "function";
    this.next();
  }

  offer(path, bytes) {
    const kind = /\.png$/i.test(path) ? "image/png" : /\.jpe?g$/i.test(path) ? "image/jpeg" :
                 /\.(ogg|wav)$/i.test(path) ? "sound" : null;
    if (kind && (kind !== "image/jpeg" || this.jpeg !== false)) {
      this.waiting.push([path, bytes, kind]);
      this.next();
    }
  }

  next() {
    while (this.worker && this.waiting.length && this.held < this.budget && this.decoding.size < 2) {
      const [path, bytes, kind] = this.waiting.shift();
      const copy = bytes.slice();  // the page's file system keeps its own
      this.decoding.add(path);
      if (kind !== "sound") {
        this.worker.postMessage({ path, bytes: copy, type: kind }, [copy.buffer]);
        continue;
      }
      // Decoded on the browser's own thread, made 16-bit on the worker; a long one is dropped.
      this.audio = this.audio || new OfflineAudioContext(2, 1, this.rate);
      this.audio.decodeAudioData(copy.buffer).then(audio => {
        if (audio.duration > this.longest) return this.arrived(path, null);
        const channels = [0, audio.numberOfChannels > 1 ? 1 : 0].map(c => audio.getChannelData(c).slice());
        this.worker.postMessage({ path, channels }, channels.map(c => c.buffer));
      }, () => this.arrived(path, null));
    }
  }

  // One the browser cannot decode the program tells of when it decodes it.
  arrived(path, what) {
    if (!this.decoding.delete(path)) return;  // taken meanwhile
    if (what) {
      this.done.set(path, what);
      this.held += (what.pixels || what.samples).byteLength;
    }
    this.next();
  }

  // What is ready for a file; when nothing is, it is dropped here (the program decodes it).
  ready(path) {
    const d = this.done.get(path);
    if (!d) this.take(path);
    return d;
  }

  take(path) {
    const d = this.done.get(path);
    this.done.delete(path);
    this.decoding.delete(path);
    this.waiting = this.waiting.filter(([w]) => w !== path);
    if (d) this.held -= (d.pixels || d.samples).byteLength;
    this.next();
    return d;
  }
}

// The worker's side. A picture: its pixels as the program's own decoder gives them, straight
// (not premultiplied) RGBA with no colour conversion: a PNG inflated by the browser and unfiltered
// here (the browser's own PNG decoder premultiplies, which loses the colour of clear pixels and
// rounds the rest), a JPEG by ImageDecoder. A PNG of a kind not read here (interlaced, 16 bits) is
// left to the program. A sound: 16-bit interleaved stereo (one channel is played on both), as the
// program's mixer plays it, at the rate the browser decoded it to (the mixer's).
function decodingWorker() {
  const png = async bytes => {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const compressed = [];
    let width = 0, height = 0, depth = 0, type = -1, interlaced = 1, palette = null, clear = null;
    for (let at = 8; at + 8 <= bytes.length;) {
      const length = view.getUint32(at), data = bytes.subarray(at + 8, at + 8 + length);
      const name = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
      if (name === "IHDR") [width, height, depth, type, interlaced] = [view.getUint32(at + 8), view.getUint32(at + 12), data[8], data[9], data[12]];
      else if (name === "PLTE") palette = data;
      else if (name === "tRNS") clear = data;
      else if (name === "IDAT") compressed.push(data);
      else if (name === "IEND") break;
      at += 12 + length;
    }
    const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
    if (!channels || interlaced || !(depth === 8 || (type === 3 && depth < 8)) || (type === 3 && !palette)) return null;
    const stride = Math.ceil(width * channels * depth / 8), step = Math.max(1, channels * depth / 8);
    const raw = new Uint8Array(await new Response(new Blob(compressed).stream()
      .pipeThrough(new DecompressionStream("deflate"))).arrayBuffer());
    if (raw.length < (stride + 1) * height) return null;
    const rows = new Uint8Array(stride * height);
    for (let y = 0, from = 0, row = 0; y < height; ++y, from += stride + 1, row += stride) {
      const filter = raw[from];
      if (filter > 4) return null;
      for (let x = 0; x < stride; ++x) {
        const a = x >= step ? rows[row + x - step] : 0, b = y ? rows[row - stride + x] : 0;
        const c = x >= step && y ? rows[row - stride + x - step] : 0;
        let v = raw[from + 1 + x];
        if (filter === 1) v += a;
        else if (filter === 2) v += b;
        else if (filter === 3) v += (a + b) >> 1;
        else if (filter === 4) {
          const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
          v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        rows[row + x] = v;
      }
    }
    const pixels = new Uint8Array(width * height * 4);
    const key = clear && type === 0 ? [clear[1], clear[1], clear[1]] : clear && type === 2 ? [clear[1], clear[3], clear[5]] : null;
    for (let y = 0, o = 0; y < height; ++y) {
      const row = y * stride;
      for (let x = 0; x < width; ++x, o += 4) {
        if (type === 3) {
          const bit = x * depth;
          const i = depth === 8 ? rows[row + x] : (rows[row + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
          if (3 * i + 2 >= palette.length) return null;  // the program says what is wrong with it
          pixels.set(palette.subarray(3 * i, 3 * i + 3), o);
          pixels[o + 3] = clear && i < clear.length ? clear[i] : 255;
        } else if (type === 6) {
          pixels.set(rows.subarray(row + 4 * x, row + 4 * x + 4), o);
        } else {
          const at = row + x * channels;
          const [r, g, b] = type === 2 ? rows.subarray(at, at + 3) : [rows[at], rows[at], rows[at]];
          pixels[o] = r, pixels[o + 1] = g, pixels[o + 2] = b;
          pixels[o + 3] = type === 4 ? rows[at + 1] : key && r === key[0] && g === key[1] && b === key[2] ? 0 : 255;
        }
      }
    }
    return { width, height, pixels };
  };
  const jpeg = async (bytes, type) => {
    const decoder = new ImageDecoder({ data: bytes, type, colorSpaceConversion: "none" });
    const { image } = await decoder.decode();
    const width = image.displayWidth, height = image.displayHeight;
    const pixels = new Uint8Array(width * height * 4);
    await image.copyTo(pixels, { format: "RGBA" });
    image.close();
    decoder.close();
    return { width, height, pixels };
  };
  const picture = async ({ path, bytes, type }) => {
    const p = type === "image/png" ? await png(bytes) : await jpeg(bytes, type);
    if (!p) return postMessage({ path });
    let opaque = true;
    for (let i = 3; i < p.pixels.length && opaque; i += 4) opaque = p.pixels[i] === 255;
    postMessage({ path, opaque, ...p }, [p.pixels.buffer]);
  };
  const sound = ({ path, channels: [left, right] }) => {
    const samples = new Int16Array(left.length * 2);
    const s16 = v => Math.max(-32768, Math.min(32767, Math.round(v * 32767)));
    for (let i = 0; i < left.length; ++i) {
      samples[2 * i] = s16(left[i]);
      samples[2 * i + 1] = s16(right[i]);
    }
    postMessage({ path, samples }, [samples.buffer]);
  };
  onmessage = async ({ data }) => {
    try {
      await (data.channels ? sound(data) : picture(data));
    } catch (e) {
      postMessage({ path: data.path });
    }
  };
}

// A small busy mark in a corner that shows when the page has drawn no frame for 150 ms (a frame
// waiting for a file): the browser's compositor runs its animation on its own, so it shows
// while the page itself is held; each frame starts its wait again. `shown` keeps the last times it was
// up ([from, to], ms after navigation), as the next frame finds it.
class BusyMark {
  constructor(element) {
    this.element = element;
    this.wait = element.animate([{ opacity: 0 }, { opacity: 0, offset: 0.99 }, { opacity: 1 }],
                                { duration: 150, fill: "forwards" });
    this.wait.pause();
    this.shown = [];
  }
  watch() {
    let last = performance.now();
    const frame = now => {
      if (this.wait.playState === "finished" && this.shown.push([Math.round(last + 150), Math.round(now)]) > 100)
        this.shown.shift();
      last = now;
      this.wait.currentTime = 0;
      this.wait.play();
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }
}
