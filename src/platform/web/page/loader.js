// Starts the game: checks what the browser must offer, loads the program with progress, and
// shows the game's messages. Everything it loads comes from this page's own folder.
"use strict";
(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $("canvas");

  function showMessage(text) {
    $("loading").hidden = true;
    $("loading").style.display = "none";
    $("message-text").textContent = text;
    $("message").hidden = false;
  }
  function notice(text) {
    $("notice").textContent = text || "";
    $("notice").hidden = !text;
  }

  const noWasm = typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function";
  if (noWasm) {
    showMessage("This browser cannot run Velmora: it has no WebAssembly. Open the page in a current " +
      "Chrome, Firefox, Safari or Edge.");
    return;
  }

  // Progress: the program and the data file, as their bytes arrive. Their sizes are written in
  // when the page is built (a compressing host sends no length that counts the bytes read).
  const parts = { wasm: [0, Number("@VELMORA_WASM_BYTES@") || 0], data: [0, Number("@VELMORA_DATA_BYTES@") || 0] };
  function progress() {
    const loaded = parts.wasm[0] + parts.data[0];
    const total = parts.wasm[1] + parts.data[1];
    const fraction = total > 0 ? Math.min(1, loaded / total) : 0;
    $("loading-fill").style.width = (fraction * 100).toFixed(1) + "%";
    $("loading-text").textContent = total > 0
      ? "Loading\u2026 " + Math.round(fraction * 100) + "%"
      : "Loading\u2026 " + (loaded / 1048576).toFixed(1) + " MB";
  }

  function marked(name) {
    if (performance.getEntriesByName(name, "mark").length === 0) performance.mark(name);
  }

  const Module = {
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (m) {
        parts.data[0] = Number(m[1]);
        if (Number(m[2]) > 0) parts.data[1] = Number(m[2]);
        progress();
      }
    },
    instantiateWasm: (imports, done) => {
      fetchWithProgress("velmora.wasm", parts.wasm)
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => done(result.instance, result.module))
        .catch((e) => showMessage("Velmora could not load its program (" + e + "). Reload the page to try again."));
      return {};
    },
    onAbort: (what) => showMessage("Velmora stopped: " + what + ". Reload the page to play on; " +
      "every credit stored so far is kept."),
    velmoraEvent: (name, detail) => {
      if (name === "scene") marked("velmora-scene-" + detail);
      else marked("velmora-" + name);
      switch (name) {
        case "first-frame":
          $("loading").style.display = "none";
          canvas.focus();
          break;
        case "fatal":
          showMessage("Velmora cannot start: " + detail);
          break;
        case "storage-failed":
          showMessage("This browser does not let the page keep your credits (private windows often " +
            "refuse it), so Velmora does not start. Open it in a normal window to play.");
          break;
        case "storage-behind":
          notice("Your progress is not being saved yet: the browser refused to store it. Trying again\u2026");
          break;
        case "storage-caught-up":
          notice("");
          break;
        case "open-url":
          window.open(detail, "_blank", "noopener");
          break;
      }
    },
  };
  window.Module = Module;

  function fetchWithProgress(url, part) {
    return fetch(url).then((response) => {
      if (!response.ok) throw new Error(url + ": " + response.status);
      const length = Number(response.headers.get("Content-Length") || 0);
      if (!response.headers.get("Content-Encoding") && length > 0) part[1] = length;
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      const reader = response.body.getReader();
      const chunks = [];
      const pump = () => reader.read().then(({ done, value }) => {
        if (done) {
          const all = new Uint8Array(part[0]);
          let at = 0;
          for (const c of chunks) { all.set(c, at); at += c.length; }
          return all.buffer;
        }
        chunks.push(value);
        part[0] += value.length;
        progress();
        return pump();
      });
      return pump();
    });
  }

  // The page reads and stores the profile through IndexedDB; without it (some private windows)
  // nothing could be kept, so the game does not start.
  function storageUsable() {
    return new Promise((resolve) => {
      try {
        const request = indexedDB.open("velmora-probe");
        request.onsuccess = () => { request.result.close(); resolve(true); };
        request.onerror = () => resolve(false);
        request.onblocked = () => resolve(true);
      } catch (e) {
        resolve(false);
      }
    });
  }

  // What the game owes the browser's storage is copied when the page is hidden or closed too.
  const flush = () => { if (Module.velmoraSyncNow) Module.velmoraSyncNow(); };
  document.addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") flush(); });
  window.addEventListener("pagehide", flush);
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  canvas.addEventListener("pointerdown", () => canvas.focus());

  // Read-only views for the page's tests and benchmarks (see page_probe.h).
  const call = (name, type, path) => Module.ccall(name, type, path === undefined ? [] : ["string"],
    path === undefined ? [] : [path]);
  window.velmora = {
    locate: (path) => call("velmora_locate", "string", path),
    text: (path) => call("velmora_text", "string", path),
    pressable: (path) => call("velmora_pressable", "string", path) === "1",
    scene: () => call("velmora_scene", "string"),
    frames: () => call("velmora_frames", "number"),
  };

  storageUsable().then((ok) => {
    if (!ok) {
      Module.velmoraEvent("storage-failed", "IndexedDB refused");
      return;
    }
    progress();
    const script = document.createElement("script");
    script.src = "velmora.js";
    script.onerror = () => showMessage("Velmora could not load its program. Reload the page to try again.");
    document.body.appendChild(script);
  });
})();
