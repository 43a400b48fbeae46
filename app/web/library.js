// The page's side of the web build, linked into index.js (emscripten's --js-library): what the
// program asks of the browser.
mergeInto(LibraryManager.library, {
  // The preferences' folder becomes the browser's storage (IndexedDB) before anything reads
  // it; the stage starts once what was stored there is back in place.
  toystage_mount_storage__deps: ["$FS", "$IDBFS"],
  toystage_mount_storage: function (folder) {
    performance.mark("toystage: program started");  // the wasm and the stage are in
    const dir = UTF8ToString(folder);
    let at = "";
    for (const part of dir.split("/").filter(p => p)) {
      at += "/" + part;
      try { FS.mkdir(at); } catch (e) { /* there already */ }
    }
    FS.mount(IDBFS, {}, dir);
    FS.syncfs(true, err => {
      if (err) console.warn("toystage: the stored settings cannot be read (" + err + "); the defaults apply");
      performance.mark("toystage: settings read");
      // A packed stage the page put in the file system (a link's, arriving; a picked or
      // dropped file, or one kept from before, whole), or "" for the demo stage's folder.
      (Module.stageFile ? Module.stageFile() : Promise.resolve(""))
        .then(file => Module.ccall("toystage_start", null, ["string"], [file]), err => Module.onAbort(err.message));
    });
  },

  // Saves come in bursts (a slider being dragged): one copy into the storage at a time, and
  // one more after it when another save came meanwhile.
  toystage_store_saved__deps: ["$FS"],
  toystage_store_saved: function () {
    const s = Module.toystageStore || (Module.toystageStore = { busy: false, again: false });
    if (s.busy) { s.again = true; return; }
    s.busy = true;
    const copy = () => FS.syncfs(false, err => {
      if (err) console.error("toystage: the settings cannot be kept in the browser (" + err + ")");
      if (s.again) { s.again = false; copy(); } else { s.busy = false; }
    });
    copy();
  },

  // The program reads a stage's file whole: the page has it in place first (stage-files.js).
  toystage_await_file: function (path) {
    Module.toystageFiles.awaitWhole(UTF8ToString(path));
  },

  // A timed sequence runs or a video plays (1), or neither (0): the screen stays on meanwhile
  // where the browser lets a page ask (Screen Wake Lock); asked again when the page comes back
  // into view. One request at a time: what is wanted when it is answered counts.
  toystage_keep_awake: function (awake) {
    const w = Module.toystageAwake || (Module.toystageAwake = { want: false, lock: null, asking: false });
    w.want = !!awake;
    const apply = () => {
      if (w.want && !w.lock && !w.asking && navigator.wakeLock && document.visibilityState === "visible") {
        w.asking = true;
        navigator.wakeLock.request("screen").then(l => {
          w.asking = false;
          w.lock = l;
          l.addEventListener("release", () => { if (w.lock === l) w.lock = null; });
          apply();
        }, () => { w.asking = false; });
      } else if (!w.want && w.lock) {
        const l = w.lock;
        w.lock = null;
        l.release();
      }
    };
    if (!w.listening) {
      w.listening = true;
      document.addEventListener("visibilitychange", apply);
    }
    apply();
  },

  // Pictures and sounds the page decodes with the browser's own decoders as they arrive
  // (stage-files.js), taken by their first use: the size of one ready (0: none, and then none
  // ever will be), then what it holds into memory the program made for it.
  toystage_decode_ahead: function (budget, longest, rate) {
    Module.toystageFiles.decoded.start(budget, longest, rate);
  },
  toystage_picture_ready: function (path, width, height) {
    const p = Module.toystageFiles.decoded.ready(UTF8ToString(path));
    if (!p || !p.pixels) return 0;
    HEAP32[width >> 2] = p.width;
    HEAP32[height >> 2] = p.height;
    return 1;
  },
  toystage_take_picture: function (path, pixels) {
    const p = Module.toystageFiles.decoded.take(UTF8ToString(path));
    HEAPU8.set(p.pixels, pixels);
    return p.opaque ? 1 : 0;
  },
  toystage_sound_ready: function (path) {
    const s = Module.toystageFiles.decoded.ready(UTF8ToString(path));
    return s && s.samples ? s.samples.length : 0;
  },
  toystage_take_sound: function (path, samples) {
    HEAP16.set(Module.toystageFiles.decoded.take(UTF8ToString(path)).samples, samples >> 1);
  },

  toystage_first_frame_shown: function () {
    performance.mark("toystage: first frame");
    if (Module.onFirstFrame) Module.onFirstFrame();
  },

  // The run is over: the stage quit (a second back on the start screen) or failed.
  toystage_run_ended: function (status) {
    if (Module.onRunEnded) Module.onRunEnded(status);
  },

  // A new tab with no hold on this page; browsers allow it shortly after a touch or a click.
  toystage_open_tab: function (url) {
    return window.open(UTF8ToString(url), "_blank", "noopener") !== undefined ? 1 : 0;
  },
  // A phone's desktop mode and Safari have no navigator.vibrate: nothing to switch there.
  toystage_can_vibrate: function () {
    return typeof navigator.vibrate === "function" ? 1 : 0;
  },
  // Before the page's first touch the browser refuses, with a warning on the console.
  toystage_vibrate: function (milliseconds) {
    if (!navigator.userActivation || navigator.userActivation.hasBeenActive) navigator.vibrate(milliseconds);
  },
});
