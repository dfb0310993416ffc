// The demo's page against the bare WebGL 2 page (bench/bare_webgl2.html: the
// same canvas, context, target and samples, each frame a clear, one colour
// resolve and the copy; with ?draw=N also N draws of one point), in one
// headless Chromium run through tests/e2e/web_driver.mjs: the pages take
// turns of SECONDS each, ROUNDS times, and each turn counts the animation
// frames and the seconds the main thread was busy. Prints per page the
// medians over the rounds and the demo's ratios to each bare page.
//
// With --startup RUNS it measures the start instead: RUNS times, a new browser
// opens the demo's page with ?trace, and the page's start-up trace (on the
// page's clock, milliseconds since navigation) is printed as medians per
// phase, after the times the two files arrived; and a new browser opens the
// bare page, whose context and first frame are timed on the same clock.
//
//   node --experimental-websocket bench/web_frames.mjs WEB_BUILD/app [ROUNDS] [SECONDS]
//   node --experimental-websocket bench/web_frames.mjs WEB_BUILD/app --startup [RUNS]
//
// With --viewport W H RATIO [mobile] anywhere after the build, every page is
// W x H CSS pixels at RATIO device pixels each (DevTools' device metrics; a
// phone's with touch when "mobile" follows): a page at a pixel ratio of 2, or
// a phone at 3.

import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const driverPath = path.join(here, "..", "tests", "e2e", "web_driver.mjs");
const args = process.argv.slice(2);
let viewport = null;
const viewportAt = args.indexOf("--viewport");
if (viewportAt >= 0) {
  const words = args[viewportAt + 4] === "mobile" ? 5 : 4;
  viewport = args.slice(viewportAt + 1, viewportAt + words).join(" ");
  args.splice(viewportAt, words);
}
const build = path.resolve(args[0] || "build/web/app");
const startup = args[1] === "--startup";
const rounds = Number(startup ? args[2] || 5 : args[1] || 3);
const seconds = Number(args[2] || 8);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  const n = v.length;
  return n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
};

// The demo's files and the bare page in one folder, served together.
function pageFolder() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "ik-web-bench-"));
  for (const name of ["index.html", "ik-demo.js", "ik-demo.wasm"])
    fs.symlinkSync(path.join(build, name), path.join(folder, name));
  fs.symlinkSync(path.join(here, "bare_webgl2.html"), path.join(folder, "bare_webgl2.html"));
  return folder;
}

// One browser, worked one command at a time.
class Driver {
  constructor(folder) {
    this.child = spawn(process.execPath, ["--experimental-websocket", driverPath, folder], {
      stdio: ["pipe", "pipe", "inherit"],
    });
    this.answers = [];
    this.waiting = [];
    readline.createInterface({ input: this.child.stdout }).on("line", (line) => {
      const next = this.waiting.shift();
      if (next) next(line);
      else this.answers.push(line);
    });
  }
  async ask(command) {
    if (command !== null) this.child.stdin.write(command + "\n");
    const line = this.answers.length
      ? this.answers.shift()
      : await new Promise((resolve) => this.waiting.push(resolve));
    if (!line.startsWith("ok")) throw new Error(`${command}: ${line}`);
    return line.slice(3);
  }
  async close() {
    this.child.stdin.write("quit\n");
    await new Promise((resolve) => this.child.on("exit", resolve));
  }
}

const pages = [
  { name: "bare page", path: "bare_webgl2.html" },
  { name: "bare page with gl.finish()", path: "bare_webgl2.html?finish" },
  { name: "bare page with 1 draw", path: "bare_webgl2.html?draw=1" },
  { name: "bare page with 19 draws", path: "bare_webgl2.html?draw=19" },
  { name: "demo", path: "" },
];

async function frames() {
  const folder = pageFolder();
  const driver = new Driver(folder);
  await driver.ask(null); // "ok ready"
  if (viewport) await driver.ask(`viewport ${viewport}`);
  const results = new Map(pages.map((p) => [p.name, { fps: [], busy: [] }]));
  for (let round = 0; round < rounds; ++round) {
    for (const page of pages) {
      await driver.ask(`open ${page.path}`);
      await sleep(1000);
      await driver.ask("eval (window.benchFrames = 0, (function count() { ++window.benchFrames; " +
        "requestAnimationFrame(count); })(), 0)");
      const before = JSON.parse(await driver.ask("metrics"));
      await sleep(seconds * 1000);
      const after = JSON.parse(await driver.ask("metrics"));
      const counted = JSON.parse(await driver.ask("eval window.benchFrames"));
      const elapsed = after.Timestamp - before.Timestamp;
      const result = results.get(page.name);
      result.buffer = await driver.ask("eval (c => `${c.width} x ${c.height}`)" +
        "(document.querySelector('canvas'))");
      result.fps.push(counted / elapsed);
      result.busy.push(((after.TaskDuration - before.TaskDuration) * 1000) / counted);
    }
  }
  await driver.close();
  fs.rmSync(folder, { recursive: true, force: true });

  console.log(`${rounds} rounds of ${seconds} s turns` +
    (viewport ? ` at ${viewport}` : "") + ", medians (range):");
  const range = (v) => `${Math.min(...v).toFixed(1)}-${Math.max(...v).toFixed(1)}`;
  for (const [name, r] of results) {
    console.log(`  ${name} (${JSON.parse(r.buffer)}): ${median(r.fps).toFixed(1)} frames/s (${range(r.fps)}), ` +
      `main thread ${median(r.busy).toFixed(2)} ms a frame (${range(r.busy)})`);
  }
  const demo = results.get("demo");
  for (const bare of pages.filter((p) => p.path.startsWith("bare"))) {
    const r = results.get(bare.name);
    console.log(`  demo / ${bare.name}: frames/s ${(median(demo.fps) / median(r.fps)).toFixed(2)}, ` +
      `main thread a frame ${(median(demo.busy) / median(r.busy)).toFixed(2)}`);
  }
}

async function start() {
  const folder = pageFolder();
  const runs = [];
  const bareRuns = [];
  for (let run = 0; run < rounds; ++run) {
    const driver = new Driver(folder);
    await driver.ask(null);
    if (viewport) await driver.ask(`viewport ${viewport}`);
    await driver.ask("open ?trace");
    const phases = [];
    const files = JSON.parse(await driver.ask("eval performance.getEntriesByType('resource')" +
      ".filter(e => /ik-demo\\.(js|wasm)$/.test(e.name))" +
      ".map(e => [e.name.split('/').pop() + ' arrived', e.responseEnd])"));
    phases.push(...files);
    for (const line of JSON.parse(await driver.ask("logs"))) {
      const m = /ik-demo: trace ([0-9.]+) (.*)$/.exec(line);
      if (m) phases.push([m[2], Number(m[1]) * 1000]);
    }
    runs.push(phases);
    await driver.close();

    const bare = new Driver(folder);
    await bare.ask(null);
    if (viewport) await bare.ask(`viewport ${viewport}`);
    await bare.ask("open bare_webgl2.html");
    bareRuns.push(JSON.parse(await bare.ask("eval [contextAt, firstFrameAt]")));
    await bare.close();
  }
  fs.rmSync(folder, { recursive: true, force: true });
  console.log(`demo page, new browser each run, medians of ${rounds} runs, ` +
    "ms since navigation (phase's own time):");
  let before = 0;
  for (const [name] of runs[0]) {
    const at = median(runs.map((r) => (r.find((p) => p[0] === name) || [name, NaN])[1]));
    console.log(`  ${at.toFixed(1).padStart(8)} (${(at - before).toFixed(1).padStart(6)})  ${name}`);
    before = at;
  }
  const demoFirst = median(runs.map((r) => (r.find((p) => p[0] === "first frame") || [0, NaN])[1]));
  const bareContext = median(bareRuns.map((r) => r[0]));
  const bareFirst = median(bareRuns.map((r) => r[1]));
  console.log(`bare page: context ${bareContext.toFixed(1)} ms, first frame ` +
    `${bareFirst.toFixed(1)} ms; demo / bare page, first frame: ${(demoFirst / bareFirst).toFixed(2)}`);
}

(startup ? start() : frames()).catch((e) => {
  console.error("web_frames: " + e.message);
  process.exit(1);
});
