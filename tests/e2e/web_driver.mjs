// Serves a web build of the demo on 127.0.0.1, opens it in headless Chromium
// and works it through the DevTools protocol, one command a line on standard
// input, one answer a line on standard output ("ok [value]" or "error why"):
//   open [PAGE]             load the page (or PAGE beside it, with its query)
//                           and wait for its first frames
//   move X Y                pointer to canvas pixel (X, Y), buttons as held
//   down B X Y / up B X Y   press or release button B (left, middle, right)
//   wheel DY X Y            one wheel event (DOM delta DY) at (X, Y)
//   keydown CODE / keyup CODE   a key by its KeyboardEvent.code ("KeyS")
//   shot PATH               the page as a binary PPM (P6) at PATH
//   eval EXPRESSION         the expression's value in the page, as JSON
//   viewport W H RATIO [mobile]   the page becomes W x H CSS pixels at RATIO
//                           device pixels each (1024 768 1 at start); "mobile"
//                           makes it a phone's, with touch input
//   touch TYPE [ID X Y]...  a touch event (start, move, end, cancel) with the
//                           fingers then down, each by its id and canvas pixel;
//                           a finger left out of a start or a move is lifted
//   metrics                 the page's DevTools performance metrics, as JSON
//                           (TaskDuration: seconds the main thread was busy)
//   browser                 the process group the browser runs in
//   without-webgl2          pages opened from here on get no WebGL 2 context,
//                           as in a browser without it
//   cdp METHOD [JSON]       one DevTools command with its parameters; its
//                           result as JSON
//   quit
// Run with --experimental-websocket (Node 20). Nothing is downloaded: the
// browser is the system's. It runs in a process group of its own, which ends
// with the driver: on quit, at the end of the input, on a failure or on a
// signal. The page comes from BUILD_DIR, served here, or
// from a server already running at an http:// address.
//   node --experimental-websocket web_driver.mjs BUILD_DIR|URL [BROWSER]

import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import zlib from "node:zlib";

const where = process.argv[2] || ".";
const served = /^https?:\/\//.test(where) ? where : null;
const root = served ? null : path.resolve(where);
const browser = process.argv[3] || "chromium";
const width = 1024;
const height = 768;

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

// The page and its two files, nothing else, on the first free port of 8300-8399.
async function serve() {
  const server = http.createServer((request, response) => {
    const asked = request.url.split("?")[0];
    const name = asked === "/" ? "index.html" : asked.slice(1);
    const file = path.join(root, path.basename(name));
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-store",
      });
      response.end(data);
    });
  });
  for (let port = 8300; port < 8400; ++port) {
    const ok = await new Promise((resolve) => {
      server.once("error", () => resolve(false));
      server.listen(port, "127.0.0.1", () => resolve(true));
    });
    if (ok) return { server, port };
  }
  throw new Error("no free port in 8300-8399 on 127.0.0.1");
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ik-web-"));
  const args = [
    "--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--disable-dev-shm-usage", "--disable-extensions",
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows", "--mute-audio", "--hide-scrollbars",
    `--window-size=${width},${height}`, "--remote-debugging-port=0",
    `--user-data-dir=${profile}`, "about:blank",
  ];
  // NOTE: the system's chromium is a script that may run the browser as its
  // child rather than exec it; killing the script alone would leave the
  // browser running. Its own process group goes as a whole.
  const child = spawn(browser, args, { stdio: ["ignore", "ignore", "pipe"], detached: true });
  ended.push(() => {
    try { process.kill(-child.pid, "SIGKILL"); } catch (e) { /* gone already */ }
    // The browser may still be writing its profile as it goes.
    try { fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 }); } catch (e) { /* left */ }
  });
  let log = "";
  child.stderr.on("data", (d) => { log += d; });
  // The browser names the port it took in its profile once it listens.
  const portFile = path.join(profile, "DevToolsActivePort");
  for (let i = 0; i < 300 && !fs.existsSync(portFile); ++i) await sleep(50);
  if (!fs.existsSync(portFile)) throw new Error("the browser did not start: " + log.slice(-500));
  await sleep(50);
  const port = fs.readFileSync(portFile, "utf8").split("\n")[0].trim();
  return { child, port };
}

// What ends with the driver, however it ends: the browser's process group
// and its profile, the server.
const ended = [];
function end() {
  while (ended.length) ended.pop()();
}
process.on("exit", end);
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP", "SIGPIPE"])
  process.on(signal, () => process.exit(1));

class Session {
  constructor(url) {
    this.socket = new WebSocket(url);
    this.next = 1;
    this.pending = new Map();
    this.listeners = [];
    this.socket.onmessage = (event) => {
      const message = JSON.parse(event.data);
      if (message.id && this.pending.has(message.id)) {
        const { resolve, reject } = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of this.listeners) listener(message);
      }
    };
  }
  opened() {
    return new Promise((resolve, reject) => {
      this.socket.onopen = resolve;
      this.socket.onerror = () => reject(new Error("cannot reach the browser's DevTools"));
    });
  }
  send(method, params = {}) {
    const id = this.next++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }
}

// Decodes the browser's PNG (8-bit RGB or RGBA, not interlaced) to RGB rows.
function decodePng(png) {
  let at = 8;
  let w = 0, h = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString("latin1", at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      w = body.readUInt32BE(0);
      h = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error("unexpected PNG layout");
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error("unexpected PNG colour type " + body[9]);
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = w * channels;
  const out = Buffer.alloc(w * h * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < h; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? line[i - channels] : 0;
      const up = previous[i];
      const corner = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < w; ++x)
      line.copy(out, (y * w + x) * 3, x * channels, x * channels + 3);
    previous = line;
  }
  return { w, h, rgb: out };
}

const buttonBits = { left: 1, right: 2, middle: 4 };
// Windows virtual-key codes and key values the page's keyboard events carry.
const keys = {
  ShiftLeft: { key: "Shift", vk: 16, modifier: 8 },
  Escape: { key: "Escape", vk: 27 },
  KeyS: { key: "s", vk: 83, text: "s" },
};

async function main() {
  const { server, port: httpPort } = served ? { server: null } : await serve();
  if (server) ended.push(() => server.close());
  const url = served || `http://127.0.0.1:${httpPort}/`;
  const { child, port } = await launch();
  // NOTE: on a loaded machine the port file can come before the endpoint
  // answers; ask again for a while before giving up.
  let targets = null;
  for (let attempt = 0; targets === null; ++attempt) {
    try {
      targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    } catch (e) {
      if (attempt >= 100) throw e;
      await sleep(100);
    }
  }
  const page = targets.find((t) => t.type === "page");
  const session = new Session(page.webSocketDebuggerUrl);
  await session.opened();
  const logs = [];
  session.listeners.push((m) => {
    if (m.method === "Runtime.consoleAPICalled")
      logs.push(m.params.args.map((a) => a.value).join(" "));
    if (m.method === "Log.entryAdded")
      logs.push(m.params.entry.level + ": " + m.params.entry.text);
    if (m.method === "Runtime.exceptionThrown")
      logs.push("exception: " + JSON.stringify(m.params.exceptionDetails).slice(0, 400));
  });
  await session.send("Runtime.enable");
  await session.send("Page.enable");
  await session.send("Log.enable");
  await session.send("Performance.enable");
  await session.send("Emulation.setDeviceMetricsOverride",
    { width, height, deviceScaleFactor: 1, mobile: false });

  let held = 0;
  let modifiers = 0;
  const evaluate = async (expression) => {
    const r = await session.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) {
      const e = r.exceptionDetails;
      throw new Error((e.exception && e.exception.description) || e.text);
    }
    return r.result.value;
  };
  const mouse = (type, x, y, extra = {}) => session.send("Input.dispatchMouseEvent",
    { type, x: Number(x), y: Number(y), buttons: held, modifiers, ...extra });

  const commands = {
    async open(page = "") {
      await session.send("Page.navigate", { url: url + page });
      for (let i = 0; i < 400; ++i) {
        const frames = await evaluate("typeof Module !== 'undefined' && Module.calledRun ? 1 : 0").catch(() => 0);
        if (frames) break;
        await sleep(50);
      }
      // A few animation frames for the first pictures.
      await evaluate("new Promise(r => { let n = 0; const f = () => ++n >= 5 ? r(n) : requestAnimationFrame(f); requestAnimationFrame(f); })");
      return "";
    },
    async move(x, y) { await mouse("mouseMoved", x, y); return ""; },
    async down(b, x, y) {
      held |= buttonBits[b];
      await mouse("mousePressed", x, y, { button: b, clickCount: 1 });
      return "";
    },
    async up(b, x, y) {
      held &= ~buttonBits[b];
      await mouse("mouseReleased", x, y, { button: b, clickCount: 1 });
      return "";
    },
    async wheel(dy, x, y) { await mouse("mouseWheel", x, y, { deltaX: 0, deltaY: Number(dy) }); return ""; },
    async keydown(code) {
      const k = keys[code];
      if (!k) throw new Error("unknown key " + code);
      modifiers |= k.modifier || 0;
      await session.send("Input.dispatchKeyEvent", { type: k.text ? "keyDown" : "rawKeyDown", code,
        key: k.key, windowsVirtualKeyCode: k.vk, text: k.text, modifiers });
      return "";
    },
    async keyup(code) {
      const k = keys[code];
      if (!k) throw new Error("unknown key " + code);
      modifiers &= ~(k.modifier || 0);
      await session.send("Input.dispatchKeyEvent", { type: "keyUp", code, key: k.key,
        windowsVirtualKeyCode: k.vk, modifiers });
      return "";
    },
    async shot(file) {
      const r = await session.send("Page.captureScreenshot", { format: "png" });
      const { w, h, rgb } = decodePng(Buffer.from(r.data, "base64"));
      fs.writeFileSync(file, Buffer.concat([Buffer.from(`P6\n${w} ${h}\n255\n`), rgb]));
      return `${w} ${h}`;
    },
    async viewport(w, h, ratio, kind) {
      const mobile = kind === "mobile";
      await session.send("Emulation.setDeviceMetricsOverride",
        { width: Number(w), height: Number(h), deviceScaleFactor: Number(ratio), mobile });
      await session.send("Emulation.setTouchEmulationEnabled",
        mobile ? { enabled: true, maxTouchPoints: 5 } : { enabled: false });
      return "";
    },
    async touch(type, ...words) {
      const types = { start: "touchStart", move: "touchMove", end: "touchEnd", cancel: "touchCancel" };
      if (!types[type] || words.length % 3 !== 0) throw new Error("touch TYPE [ID X Y]...");
      const touchPoints = [];
      for (let i = 0; i < words.length; i += 3)
        touchPoints.push({ id: Number(words[i]), x: Number(words[i + 1]), y: Number(words[i + 2]) });
      await session.send("Input.dispatchTouchEvent", { type: types[type], touchPoints });
      return "";
    },
    async browser() { return String(child.pid); },
    async eval(...words) { return JSON.stringify(await evaluate(words.join(" "))); },
    async metrics() {
      const { metrics } = await session.send("Performance.getMetrics");
      return JSON.stringify(Object.fromEntries(metrics.map((m) => [m.name, m.value])));
    },
    async logs() { return JSON.stringify(logs.splice(0)); },
    async "without-webgl2"() {
      await session.send("Page.addScriptToEvaluateOnNewDocument", { source: `{
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === "webgl2" ? null : get.call(this, kind, ...rest);
        };
      }` });
      return "";
    },
    async cdp(method, ...words) {
      return JSON.stringify(await session.send(method, words.length ? JSON.parse(words.join(" ")) : {}));
    },
    async quit() { process.exit(0); },
  };

  const lines = readline.createInterface({ input: process.stdin });
  console.log("ok ready");
  for await (const line of lines) {
    const [name, ...words] = line.trim().split(/\s+/);
    if (!name) continue;
    try {
      if (!commands[name]) throw new Error("unknown command " + name);
      const value = await commands[name](...words);
      console.log(value === "" ? "ok" : "ok " + value);
    } catch (e) {
      console.log("error " + String(e.message).replace(/\n/g, " "));
    }
  }
  process.exit(0);
}

main().catch((e) => {
  console.log("error " + String(e.message).replace(/\n/g, " "));
  process.exit(1);
});
