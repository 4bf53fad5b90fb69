// Drives the web page in Debian's Chromium for the browser test and the benchmark: serves the
// page's folder on 127.0.0.1, opens it, and presses the game's buttons where a player would.
import { readFile } from "node:fs/promises";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { chromium } from "playwright-core";
export { serve } from "../../scripts/web-serve.mjs";

// Chromium from VELMORA_CHROMIUM, else the one on PATH.
export function chromiumPath() {
  if (process.env.VELMORA_CHROMIUM) return process.env.VELMORA_CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("no chromium on PATH (install Debian's chromium, or set VELMORA_CHROMIUM)");
  }
}

export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // Quiet on a closed network: no background connections; sound may start without a gesture.
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required"],
  });
}

// Headless Chromium lets sound play without a gesture whatever its autoplay flag says (and the
// driver's own evaluations count as activation), so this puts a player's browser rule into a
// context: an audio context starts suspended and resumes only after a real press or key.
export async function holdSoundUntilGesture(context) {
  await context.addInitScript(() => {
    const Real = window.AudioContext || window.webkitAudioContext;
    if (!Real) return;
    let gesture = false;
    for (const type of ["mousedown", "pointerdown", "touchstart", "keydown"])
      window.addEventListener(type, (e) => { if (e.isTrusted) gesture = true; }, true);
    class Held extends Real {
      constructor(...args) {
        super(...args);
        if (!gesture) super.suspend();
      }
      resume() {
        return gesture ? super.resume() : Promise.resolve();
      }
    }
    window.AudioContext = window.webkitAudioContext = Held;
  });
}

// The state of the game's audio context ("suspended", "running"), or "none" before it exists.
export const audioState = (page) => page.evaluate(() =>
  (window.Module && Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"));

// A page of the game that records console errors, page errors, the game's log lines and any
// request to another host.
export async function openGame(context, server, problems) {
  const page = await context.newPage();
  const log = [];
  page.on("console", (m) => {
    if (m.type() === "error") problems.push("console error: " + m.text());
    else log.push(m.text());
  });
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  page.on("request", (r) => {
    if (!r.url().startsWith(server.origin) && !r.url().startsWith("data:") && !r.url().startsWith("blob:"))
      problems.push("fetched from another host: " + r.url());
  });
  await page.goto(server.url);
  return { page, log };
}

export async function waitFor(page, what, test, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await page.waitForTimeout(50);
  }
}

export const scene = (page) => page.evaluate(() => (window.velmora && window.Module.calledRun ? velmora.scene() : ""));
export const text = (page, path) => page.evaluate((p) => velmora.text(p), path);
export const pressable = (page, path) => page.evaluate((p) => velmora.pressable(p), path);

export async function waitScene(page, name, timeoutMs = 30000) {
  await waitFor(page, "scene " + name, async () => (await scene(page)) === name, timeoutMs);
}

// The centre of an object's rectangle in the page's CSS pixels.
export async function centre(page, path) {
  return page.evaluate((p) => {
    const r = velmora.locate(p).split(" ").map(Number);
    if (r.length !== 4) return null;
    const c = document.getElementById("canvas");
    const rect = c.getBoundingClientRect();
    const sx = rect.width / c.width, sy = rect.height / c.height;
    return { x: rect.left + (r[0] + r[2] / 2) * sx, y: rect.top + (r[1] + r[3] / 2) * sy };
  }, path);
}

// A press with the mouse, as a player's: down, hold, up, on the object's centre.
export async function press(page, path, holdMs = 60) {
  const at = await waitFor(page, path + " on screen", () => centre(page, path));
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await page.waitForTimeout(holdMs);
  await page.mouse.up();
}

// A tap with a finger on the object's centre.
export async function touch(page, path) {
  const at = await waitFor(page, path + " on screen", () => centre(page, path));
  await page.touchscreen.tap(at.x, at.y);
}

// Every file of the page with its size and gzipped size (level 9), largest first.
export async function pageSizes(root, files) {
  const out = [];
  for (const f of files) {
    const body = await readFile(join(root, f));
    out.push({ file: f, bytes: body.length, gzipped: gzipSync(body, { level: 9 }).length });
  }
  return out.sort((a, b) => b.bytes - a.bytes);
}

// Whether a PNG shows something: drawn into a canvas of a blank page, it has many colours.
export async function pictureStats(context, png) {
  const page = await context.newPage();
  try {
    return await page.evaluate(async (b64) => {
      const img = new Image();
      img.src = "data:image/png;base64," + b64;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height).data;
      const colours = new Set();
      let lit = 0;
      for (let i = 0; i < d.length; i += 4 * 7) {
        colours.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3));
        if (d[i] + d[i + 1] + d[i + 2] > 60) lit++;
      }
      return { width: c.width, height: c.height, colours: colours.size, litShare: lit / (d.length / 28) };
    }, png.toString("base64"));
  } finally {
    await page.close();
  }
}

// The profile as stored in the browser: the files of the IndexedDB-backed folder.
export async function storedFiles(page, dir = "/velmora") {
  return page.evaluate((mount) => new Promise((resolve, reject) => {
    const open = indexedDB.open(mount);
    open.onerror = () => reject(new Error("cannot open the stored profile"));
    open.onsuccess = () => {
      const db = open.result;
      const files = {};
      const tx = db.transaction(["FILE_DATA"], "readonly");
      const cursor = tx.objectStore("FILE_DATA").openCursor();
      cursor.onsuccess = (e) => {
        const c = e.target.result;
        if (!c) return;
        if (c.value.contents) files[c.key] = Array.from(c.value.contents);
        c.continue();
      };
      tx.oncomplete = () => { db.close(); resolve(files); };
      tx.onerror = () => reject(new Error("cannot read the stored profile"));
    };
  }), dir);
}
