// The browser test: the web page in Debian's Chromium, played with the mouse as a player would.
//
// Loads the page, waits for the start-up scene to end, opens machine 1, spins with a press, and
// checks that the balance on screen and in the browser's stored profile changed by the spin's
// outcome (the stopped reels scored by the native `velmora pay`); reloads, opens the machine with
// a finger and checks that the balance and level survived; leaves through the rate box and finds
// the lobby again; plays on a phone held sideways at its device pixel ratio; in a browser that
// holds sound back until the first gesture, the first press starts it; the spin's result is
// announced in a `say:` line. A browser without WebAssembly or without storage gets its message. Any console
// error, page error or request to another host fails it. Screenshots of the lobby and the
// machine are saved and must not be blank.
//
// node browser_test.mjs PAGE_DIR VELMORA_BINARY SHOT_DIR
import { execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import * as drive from "./page_driver.mjs";

const [pageDir, velmora, shotDir] = process.argv.slice(2);
if (!pageDir || !velmora || !shotDir) {
  console.error("usage: node browser_test.mjs PAGE_DIR VELMORA_BINARY SHOT_DIR");
  process.exit(2);
}

const results = [];
const problems = [];
function check(name, ok, detail = "") {
  results.push(ok);
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
}
const credits = (s) => Number(String(s).replace(/,/g, ""));

// The stored profile as the native tool reads it from the files the browser holds.
async function storedProfile(page) {
  const files = await drive.storedFiles(page);
  const dir = mkdtempSync(join(tmpdir(), "velmora-web-store-"));
  try {
    for (const [path, bytes] of Object.entries(files)) {
      const name = path.split("/").pop();
      if (name.startsWith("profile.sqlite3")) writeFileSync(join(dir, name), Buffer.from(bytes));
    }
    const shown = execFileSync(velmora, ["profile", "show", "--data-dir", dir], { encoding: "utf8" });
    return Object.fromEntries(shown.trim().split("\n").map((l) => l.split(" = ")));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function shot(context, page, name) {
  const png = await page.screenshot();
  mkdirSync(shotDir, { recursive: true });
  writeFileSync(join(shotDir, name), png);
  const s = await drive.pictureStats(context, png);
  check(`screenshot ${name} is not blank`, s.colours > 50 && s.litShare > 0.2,
    `${s.width}x${s.height}, ${s.colours} colours, ${(s.litShare * 100).toFixed(0)}% lit`);
}

async function openMachine(page, how = drive.press) {
  await drive.waitScene(page, "lobby", 60000);
  await how(page, "machine1");
  await drive.waitScene(page, "machine1");
  // The interstitial and the loading page come first; the spin button takes presses after them.
  await drive.waitFor(page, "SPIN to take presses", () => drive.pressable(page, "spinBtn"));
}

let server, browser;
let failed = false;
try {
  server = await drive.serve(pageDir);
  browser = await drive.launch();
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true });
  const { page, log } = await drive.openGame(context, server, problems);

  await drive.waitScene(page, "lobby", 60000);
  check("the start-up scene ends in the lobby", true);
  const bar = await page.evaluate(() => [document.getElementById("loading-fill").style.width,
    document.getElementById("loading").style.display]);
  check("the loading screen filled its bar and made way for the game", parseFloat(bar[0]) === 100 && bar[1] === "none", bar.join(", "));
  await page.waitForTimeout(500);
  await shot(context, page, "browser-lobby.png");

  await openMachine(page);
  const before = credits(await drive.text(page, "creditText"));
  const bet = credits(await drive.text(page, "betText"));
  const level = await drive.text(page, "levelText");
  check("machine 1 opens with the balance on its meter", before > 0, `balance ${before}, bet ${bet}, level ${level}`);

  const logged = log.length;
  await drive.press(page, "spinBtn");
  await drive.waitFor(page, "the reels to stop", () => log.slice(logged).find((l) => /\] [\d.]+<>[\d.]+<>[\d.]+$/.test(l)));
  const ids = log.slice(logged).find((l) => /\] [\d.]+<>[\d.]+<>[\d.]+$/.test(l)).split("] ")[1].split("<>");
  const pay = JSON.parse(execFileSync(velmora, ["pay", "1", ...ids, "--json"], { encoding: "utf8" }));
  const win = pay.wheel ? 0 : pay.multiple * bet;
  const expected = before - bet + win;
  await drive.waitFor(page, "the win to be counted", async () =>
    credits(await drive.text(page, "creditText")) === expected && (await drive.pressable(page, "spinBtn") || pay.wheel), 20000)
    .catch(() => {});
  const after = credits(await drive.text(page, "creditText"));
  check("the balance on screen changed by the outcome", after === expected,
    `reels ${ids.join(" ")}, multiple ${pay.multiple}${pay.wheel ? " (wheel)" : ""}: ${before} - ${bet} + ${win} = ${expected}, shown ${after}`);
  await shot(context, page, "browser-machine1.png");
  const said = log.slice(logged).filter((l) => l.includes("] say: "));
  check("the spin's result is announced for a screen reader", said.length > 0, said[0] || "no say: line");

  let stored = {};
  await drive.waitFor(page, "the store to hold the balance", async () => {
    stored = await storedProfile(page);
    return Number(stored.balance) === expected;
  }, 10000).catch(() => {});
  check("the stored balance changed by the outcome", Number(stored.balance) === expected,
    `stored balance ${stored.balance}, level ${stored.levelNumber}`);

  // IDBFS copies a file only when its time differs from the stored copy's: a write stamped with
  // the same millisecond as the last copy must reach the browser's storage all the same.
  const probe = "/velmora/sync-probe";
  const probeStored = async (want) => drive.waitFor(page, "the probe stored", async () =>
    String.fromCharCode(...((await drive.storedFiles(page))[probe] || [])) === want, 5000).then(() => true, () => false);
  await page.evaluate((f) => { FS.writeFile(f, "first"); Module.velmoraSyncNow(); }, probe);
  const firstStored = await probeStored("first");
  await page.evaluate((f) => {
    const t = FS.stat(f).mtime.getTime();
    FS.writeFile(f, "second");
    FS.utime(f, t, t);
    Module.velmoraSyncNow();
  }, probe);
  check("a write in the same millisecond as the last copy is stored too", firstStored && (await probeStored("second")));
  await page.evaluate((f) => { FS.unlink(f); Module.velmoraSyncNow(); }, probe);

  await page.reload();
  await drive.waitScene(page, "lobby", 60000);
  const lobbyBalance = credits(await drive.text(page, "creditText"));
  check("after a reload the lobby shows the balance", lobbyBalance === expected, `${lobbyBalance}`);
  await openMachine(page, drive.touch);
  const levelAfter = await drive.text(page, "levelText");
  check("after a reload the machine shows the balance and level",
    credits(await drive.text(page, "creditText")) === expected && levelAfter === level, `level ${levelAfter}`);

  // The page has no process to end: the rate box's exit returns to the lobby. The machine takes
  // the back key once its banner has been answered, so a player may need a second press.
  await drive.waitFor(page, "the back key to leave the machine", async () => {
    await page.keyboard.press("Escape");
    await page.waitForTimeout(400);
    return (await drive.scene(page)) === "lobby";
  });
  await drive.waitFor(page, "the lobby to take presses", () => drive.pressable(page, "machine1"));
  await page.keyboard.press("Escape");
  await drive.waitFor(page, "the rate box", () => drive.pressable(page, "exitGame"));
  const lobbies = log.filter((l) => l.endsWith("-- scene lobby")).length;
  await drive.press(page, "exitGame");
  await drive.waitFor(page, "the lobby again", () => log.filter((l) => l.endsWith("-- scene lobby")).length > lobbies);
  const frames = await page.evaluate(() => velmora.frames());
  await page.waitForTimeout(300);
  check("the rate box's exit returns to the lobby and the game plays on",
    (await drive.scene(page)) === "lobby" && (await page.evaluate(() => velmora.frames())) > frames &&
    !(await drive.pressable(page, "exitGame")));

  // A phone held sideways: the canvas has the screen's device pixels, the game fits inside it.
  const phone = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3,
    isMobile: true, hasTouch: true });
  const { page: p } = await drive.openGame(phone, server, problems);
  await drive.waitScene(p, "lobby", 60000);
  const size = await p.evaluate(() => {
    const c = document.getElementById("canvas");
    return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight, ratio: devicePixelRatio };
  });
  check("on a phone held sideways the canvas has its device pixels",
    size.w === Math.round(size.cssW * size.ratio) && size.h === Math.round(size.cssH * size.ratio),
    `${size.cssW}x${size.cssH} CSS pixels at ${size.ratio}: ${size.w}x${size.h}`);
  await drive.touch(p, "machine1");
  await drive.waitScene(p, "machine1");
  await drive.waitFor(p, "SPIN on the phone", () => drive.pressable(p, "spinBtn"));
  await shot(phone, p, "browser-phone.png");
  await phone.close();

  // A player's browser holds sound back until the first gesture: the game's first press starts it.
  const quiet = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  try {
    await drive.holdSoundUntilGesture(quiet);
    const { page: q } = await drive.openGame(quiet, server, problems);
    await drive.waitScene(q, "lobby", 60000);
    const beforeGesture = await drive.audioState(q);
    await drive.press(q, "machine1");
    const afterGesture = await drive.waitFor(q, "sound to start", async () => {
      const s = await drive.audioState(q);
      return s === "running" ? s : "";
    }, 5000).catch(async () => drive.audioState(q));
    check("sound waits for the first gesture and starts with it",
      beforeGesture === "suspended" && afterGesture === "running", `before ${beforeGesture}, after ${afterGesture}`);
  } finally {
    await quiet.close();
  }

  // Browsers that lack what the game needs get a message instead of a game that cannot keep credits.
  for (const [lacks, hide, words] of [
    ["WebAssembly", "Object.defineProperty(window, 'WebAssembly', { value: undefined })", "no WebAssembly"],
    ["storage", "Object.defineProperty(window, 'indexedDB', { value: undefined })", "does not let the page keep your credits"],
  ]) {
    const bare = await browser.newContext();
    await bare.addInitScript(hide);
    const { page: p } = await drive.openGame(bare, server, problems);
    const shown = await drive.waitFor(p, "the message", () => p.evaluate(() =>
      !document.getElementById("message").hidden && document.getElementById("message-text").textContent), 10000)
      .catch(() => "");
    check(`without ${lacks} the page says so`, shown.includes(words) &&
      !(await p.evaluate(() => [...document.scripts].some((s) => s.src.endsWith("velmora.js")))), shown);
    await bare.close();
  }
} catch (e) {
  failed = true;
  console.log("FAIL " + (e && e.stack ? e.stack : e));
} finally {
  if (browser) await browser.close();
  if (server) server.close();
}
check("no console error, page error or request to another host", problems.length === 0, problems.join("; "));
const passedCount = results.filter((r) => r).length;
const failedCount = results.length - passedCount + (failed ? 1 : 0);
console.log(`browser: ${passedCount} passed, ${failedCount} failed`);
process.exit(failedCount ? 1 : 0);
