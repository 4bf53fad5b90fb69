// The web page's figures in headless Chromium (a benchmark, never run by the tests): each file's
// size and gzipped size, time from navigation to the first frame and to the lobby (served
// gzipped, a fresh browser profile each time), frames per second during auto spin on machine 1,
// and the page's memory at the start and after MINUTES of auto spin.
//
// node bench/web/page_bench.mjs SITE_DIR [MINUTES]     (scripts/web-bench builds and runs it)
import * as drive from "../../tests/web/page_driver.mjs";

const [site, minutesArg = "10"] = process.argv.slice(2);
if (!site) {
  console.error("usage: node bench/web/page_bench.mjs SITE_DIR [MINUTES]");
  process.exit(2);
}
const minutes = Number(minutesArg);
const kb = (n) => (n / 1024).toFixed(0) + " KiB";
const mib = (n) => (n / 1048576).toFixed(1) + " MiB";
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const files = ["index.html", "loader.js", "velmora.css", "velmora.js", "velmora.wasm", "velmora.data"];
const sizes = await drive.pageSizes(site, files);
console.log("file           size       gzipped");
for (const s of sizes) console.log(`${s.file.padEnd(14)} ${kb(s.bytes).padStart(9)}  ${kb(s.gzipped).padStart(9)}`);
const total = sizes.reduce((a, s) => [a[0] + s.bytes, a[1] + s.gzipped], [0, 0]);
console.log(`${"all".padEnd(14)} ${kb(total[0]).padStart(9)}  ${kb(total[1]).padStart(9)}`);

const server = await drive.serve(site, { gzip: true });
const browser = await drive.launch();
const problems = [];
try {
  const firstFrame = [], lobby = [];
  for (let run = 0; run < 5; run++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const { page } = await drive.openGame(context, server, problems);
    await drive.waitScene(page, "lobby", 60000);
    const marks = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType("mark").map((m) => [m.name, m.startTime])));
    firstFrame.push(marks["velmora-first-frame"]);
    lobby.push(marks["velmora-scene-lobby"]);
    await context.close();
  }
  console.log(`navigation to the first frame: median ${median(firstFrame).toFixed(0)} ms (${firstFrame.map((x) => x.toFixed(0)).join(", ")})`);
  console.log(`navigation to the lobby: median ${median(lobby).toFixed(0)} ms, of which 3,000 ms are the start-up scene's loading bar`);

  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const { page, log } = await drive.openGame(context, server, problems);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const memory = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
    const wasm = await page.evaluate(() => (typeof HEAP8 !== "undefined" ? HEAP8.buffer.byteLength : 0));
    return { js: m.JSHeapUsedSize, wasm, nodes: m.Nodes };
  };
  await drive.waitScene(page, "lobby", 60000);
  await drive.press(page, "machine1");
  await drive.waitScene(page, "machine1");
  await drive.waitFor(page, "SPIN", () => drive.pressable(page, "spinBtn"));

  // A player who keeps auto spin going: collects what pops up and holds SPIN again when it stops.
  let holds = 0;
  const play = async () => {
    for (const name of ["collectWin", "spinWheelBtn", "removeSpinPop", "openBox", "closeMiniGame"]) {
      if (await drive.pressable(page, name)) {
        await drive.press(page, name);
        return;
      }
    }
    if (await drive.pressable(page, "spinBtn")) {
      holds++;
      await drive.press(page, "spinBtn", 1700);
    }
  };
  await play();
  const startMemory = await memory();
  const spinsBefore = log.filter((l) => /\] [\d.]+<>[\d.]+<>[\d.]+$/.test(l)).length;
  const fps = [];
  const end = Date.now() + minutes * 60000;
  let windowStart = Date.now(), framesStart = await page.evaluate(() => velmora.frames());
  while (Date.now() < end) {
    await play();
    await page.waitForTimeout(250);
    if (Date.now() - windowStart >= 10000) {
      const frames = await page.evaluate(() => velmora.frames());
      fps.push(((frames - framesStart) * 1000) / (Date.now() - windowStart));
      windowStart = Date.now();
      framesStart = frames;
    }
  }
  const endMemory = await memory();
  const balance = await drive.text(page, "creditText");
  const spins = log.filter((l) => /\] [\d.]+<>[\d.]+<>[\d.]+$/.test(l)).length - spinsBefore;
  console.log(`auto spin: ${minutes} min, ${spins} spins, SPIN held ${holds} times, balance at the end ${balance}`);
  console.log(`frames per second during auto spin (10 s windows): median ${median(fps).toFixed(1)}, lowest ${Math.min(...fps).toFixed(1)}`);
  console.log(`memory at the start: wasm ${mib(startMemory.wasm)}, JavaScript heap ${mib(startMemory.js)}`);
  console.log(`memory after ${minutes} min: wasm ${mib(endMemory.wasm)}, JavaScript heap ${mib(endMemory.js)}`);
} finally {
  await browser.close();
  server.close();
}
if (problems.length) {
  console.log("problems: " + problems.join("; "));
  process.exit(1);
}
