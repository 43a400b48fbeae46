"use strict";
// A stage's files in the page's file system, fetched by the list the build made of them
// (stage-HASH.json: each file's path, its address, its size and, for the files the start does
// not read whole, the few bytes the stage's loading reads: its headers). The files the first
// frame reads whole come before the program starts; every other file is put in place as far as
// its headers at once, and whole when it arrives, in the list's order (the road's), after the
// first frame. A file the program must read whole before it has arrived is fetched there and
// then: the frame waits for it. A file that does not arrive is reported once with its path and
// is missing, as a file missing from the stage's folder is.
class StageFiles {
  constructor(listUrl, progress) {
    this.listUrl = listUrl;
    this.progress = progress || (() => {});
    this.byPath = new Map();  // path -> { entry, state: "head" | "coming" | "whole" | "failed", data }
    this.fs = null;
    this.awaited = [];  // [path, ms after navigation] of each file the program waited for
    this.reported = new Set();
  }

  // Fetches the list and the files needed whole before the start, at most 6 at a time.
  async first() {
    const res = await fetch(this.listUrl);
    if (!res.ok) throw new Error(this.listUrl + " did not load (" + res.status + ")");
    this.list = (await res.json()).files;
    for (const entry of this.list) this.byPath.set(entry.path, { entry, state: entry.head ? "head" : "coming" });
    const needed = this.list.filter(e => !e.head);
    const total = needed.reduce((n, e) => n + e.size, 0) || 1;
    let done = 0;
    await this.each(needed, 6, async entry => {
      const f = this.byPath.get(entry.path);
      f.data = await this.fetchOne(entry).catch(e => { this.fail(entry, e.message); return null; });
      done += entry.size;
      this.progress(done / total);
    });
  }

  // Into the file system (once the program's runtime has one): the whole files and the heads.
  place(fs) {
    this.fs = fs;
    for (const [path, f] of this.byPath) {
      this.makeFolder(path);
      if (f.state === "coming" && f.data) {
        fs.writeFile(path, f.data);
        f.state = "whole";
        f.data = null;
      } else if (f.state === "head") {
        const s = fs.open(path, "w");
        for (const [at, b64] of f.entry.head) {
          const bytes = Uint8Array.from(atob(b64), c => c.charCodeAt(0));
          fs.write(s, bytes, 0, bytes.length, at);
        }
        fs.close(s);
        fs.truncate(path, f.entry.size);  // the headers' readers look at the size (the end)
      }
    }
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
    try {
      xhr.send();
    } catch (e) {
      this.fail(f.entry, e.message || "the connection failed");
      return;
    }
    if (xhr.status !== 200) {
      this.fail(f.entry, "the server answered " + xhr.status);
      return;
    }
    const text = xhr.responseText;
    const data = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) data[i] = text.charCodeAt(i) & 0xff;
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
      this.fs.writeFile(path, data);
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
    if (this.fs) try { this.fs.unlink(entry.path); } catch (e) { /* not placed */ }
    console.error("toystage: " + entry.path.replace(/^\/stage\//, "") + " did not download (" + why +
                  "); the stage goes on without it");
  }

  async fetchOne(entry) {
    const res = await fetch(entry.url);
    if (!res.ok) throw new Error("the server answered " + res.status);
    const data = new Uint8Array(await res.arrayBuffer());
    if (data.length !== entry.size) throw new Error("it came cut short (" + data.length + " of " + entry.size + " bytes)");
    return data;
  }

  async each(entries, at, job) {
    let next = 0;
    const worker = async () => { while (next < entries.length) await job(entries[next++]); };
    await Promise.all(Array.from({ length: Math.min(at, entries.length) }, worker));
  }

  makeFolder(path) {
    let at = "";
    for (const part of path.split("/").slice(1, -1)) {
      at += "/" + part;
      try { this.fs.mkdir(at); } catch (e) { /* there already */ }
    }
  }
}

// A small busy mark in a corner that shows when the page has drawn no frame for 150 ms (a frame
// waiting for a file): the browser's compositor runs its animation on its own, so it shows
// while the page itself is held; each frame starts its wait again.
class BusyMark {
  constructor(element) {
    this.element = element;
    this.wait = element.animate([{ opacity: 0 }, { opacity: 0, offset: 0.99 }, { opacity: 1 }],
                                { duration: 150, fill: "forwards" });
    this.wait.pause();
  }
  watch() {
    const frame = () => {
      this.wait.currentTime = 0;
      this.wait.play();
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }
}
