// Serves a web build of the demo on 127.0.0.1, opens it in a browser engine
// and works it, one command a line on standard input, one answer a line on
// standard output ("ok [value]" or "error why"). IK_WEB_ENGINE chooses the
// engine: chromium (the default; headless, through the DevTools protocol),
// firefox (headless Firefox ESR, through its WebDriver BiDi server) or webkit
// (WebKitGTK's MiniBrowser, through WebKitWebDriver, with the mouse through
// the X server); Firefox and WebKitGTK draw WebGL only on an X display
// (DISPLAY). Each engine answers every command it can; one it cannot answers
// "error ENGINE: why", and `lacks` says so beforehand:
//   open [PAGE]             load the page (or PAGE beside it, with its query)
//                           and wait for its first frames
//   move X Y                pointer to canvas pixel (X, Y), buttons as held
//   down B X Y / up B X Y   press or release button B (left, middle, right)
//   wheel DY X Y            one wheel event (DOM delta DY) at (X, Y)
//   keydown CODE [KEY] [repeat] / keyup CODE [KEY]
//                           a key by its KeyboardEvent.code ("KeyS"), with the
//                           modifiers then held; KEY, the character it makes
//                           where it is not the US layout's ("?" for Minus on
//                           a German keyboard); "repeat" makes it one of the
//                           keydowns a key held down repeats
//   shot PATH               the page as a binary PPM (P6) at PATH
//   eval EXPRESSION         the expression's value in the page, as JSON
//   viewport W H RATIO [mobile]   the page becomes W x H CSS pixels at RATIO
//                           device pixels each (1024 768 1 at start); "mobile"
//                           makes it a phone's, with touch input
//   touch TYPE [ID X Y]...  a touch event (start, move, end, cancel) with the
//                           fingers then down, each by its id and canvas pixel;
//                           a finger left out of a start or a move is lifted
//   ax SELECTOR             the role and name assistive technology is given
//                           for the page's element, as JSON [role, name]
//   metrics                 the page's DevTools performance metrics, as JSON
//                           (TaskDuration: seconds the main thread was busy)
//   browser                 the process group the browser runs in
//   without-webgl2          pages opened from here on get no WebGL 2 context,
//                           as in a browser without it
//   cdp METHOD [JSON]       one DevTools command with its parameters; its
//                           result as JSON
//   lacks FEATURE           why the engine cannot do FEATURE (touch,
//                           touch-cancel, coarse-pointer, pixel-ratio,
//                           layout-keys, key-repeat, ax), or nothing
//   quit
// ax, metrics and cdp are Chromium's; ax is WebKitGTK's too.
// Run with --experimental-websocket (Node 20). Nothing is downloaded: the
// browser is the system's. It runs in a process group of its own, which ends
// with the driver: on quit, at the end of the input, on a failure or on a
// signal. The page comes from BUILD_DIR, served here, or
// from a server already running at an http:// address.
//   node --experimental-websocket web_driver.mjs BUILD_DIR|URL [BROWSER]
// BROWSER: the program that starts the engine's browser (chromium, firefox,
// WebKitWebDriver), or one that runs it.

import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import zlib from "node:zlib";

const where = process.argv[2] || ".";
const served = /^https?:\/\//.test(where) ? where : null;
const root = served ? null : path.resolve(where);
// The engine, and the program that starts it.
const engine = process.env.IK_WEB_ENGINE || "chromium";
const programs = { chromium: "chromium", firefox: "firefox", webkit: "WebKitWebDriver" };
if (!programs[engine]) {
  console.log(`error IK_WEB_ENGINE is "${engine}": not one of ${Object.keys(programs).join(", ")}`);
  process.exit(1);
}
const browser = process.argv[3] || programs[engine];
const width = 1024;
const height = 768;

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

// The page and its two files, nothing else, on the first free port of 8300-8399;
// `page` may change the page's text as it is sent.
async function serve(page = (text) => text) {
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
      response.end(path.basename(file) === "index.html" ? page(data.toString("utf8")) : data);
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

// A browser's automation server over a WebSocket: commands by id, each
// answered by its id; events to the listeners. `protocol` tells events and
// failed answers of its kind apart.
class Connection {
  constructor(url, protocol) {
    this.socket = new WebSocket(url);
    this.protocol = protocol;
    this.next = 1;
    this.pending = new Map();
    this.listeners = [];
    this.socket.onmessage = (event) => {
      const message = JSON.parse(event.data);
      if (this.pending.has(message.id)) {
        const { resolve, reject } = this.pending.get(message.id);
        this.pending.delete(message.id);
        const error = protocol.error(message);
        if (error) reject(new Error(error));
        else resolve(message.result);
      } else if (protocol.isEvent(message)) {
        for (const listener of this.listeners) listener(message);
      }
    };
  }
  opened() {
    return new Promise((resolve, reject) => {
      this.socket.onopen = resolve;
      this.socket.onerror = () => reject(new Error(`cannot reach the browser's ${this.protocol.name}`));
    });
  }
  send(method, params = {}) {
    const id = this.next++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }
}

const devTools = {
  name: "DevTools",
  isEvent: (message) => Boolean(message.method),
  error: (message) => (message.error ? JSON.stringify(message.error) : null),
};

const bidi = {
  name: "WebDriver BiDi",
  isEvent: (message) => message.type === "event",
  error: (message) => (message.type === "error" ? `${message.error}: ${message.message}` : null),
};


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
// Windows virtual-key codes and key values the page's keyboard events carry
// on a US layout, the value with Shift held where it differs; the bit of a
// modifier in DevTools' modifiers (Ctrl 2, Shift 8); the keypad's location 3.
const keys = {
  ShiftLeft: { key: "Shift", vk: 16, modifier: 8 },
  ControlLeft: { key: "Control", vk: 17, modifier: 2 },
  Escape: { key: "Escape", vk: 27 },
  Tab: { key: "Tab", vk: 9 },
  Enter: { key: "Enter", vk: 13, text: "\r" },
  Space: { key: " ", vk: 32, text: " " },
  KeyS: { key: "s", vk: 83, text: "s", shifted: "S" },
  ArrowLeft: { key: "ArrowLeft", vk: 37 },
  ArrowUp: { key: "ArrowUp", vk: 38 },
  ArrowRight: { key: "ArrowRight", vk: 39 },
  ArrowDown: { key: "ArrowDown", vk: 40 },
  PageUp: { key: "PageUp", vk: 33 },
  PageDown: { key: "PageDown", vk: 34 },
  Home: { key: "Home", vk: 36 },
  F1: { key: "F1", vk: 112 },
  F2: { key: "F2", vk: 113 },
  Equal: { key: "=", vk: 187, text: "=", shifted: "+" },
  Minus: { key: "-", vk: 189, text: "-", shifted: "_" },
  Slash: { key: "/", vk: 191, text: "/", shifted: "?" },
  BracketRight: { key: "]", vk: 221, text: "]", shifted: "}" },
  Digit1: { key: "1", vk: 49, text: "1", shifted: "!" },
  NumpadAdd: { key: "+", vk: 107, text: "+", location: 3 },
  NumpadSubtract: { key: "-", vk: 109, text: "-", location: 3 },
};

// Headless Chromium through the DevTools protocol.
async function chromium(url) {
  const { child, port } = await launch();
  // NOTE: on a loaded machine the port file can come before the endpoint
  // answers; ask again for a while before giving up.
  let targets = null;
  for (let attempt = 0; targets === null; ++attempt) {
    try {
      targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    } catch (e) {
      if (attempt >= 300) throw e;
      await sleep(100);
    }
  }
  const page = targets.find((t) => t.type === "page");
  const session = new Connection(page.webSocketDebuggerUrl, devTools);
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
  // A key's event fields: its code, its virtual key, and its value as made
  // with the modifiers held, unless given.
  const keyEvent = (code, value) => {
    const key = keys[code];
    if (!key) throw new Error("unknown key " + code);
    const shifted = modifiers & 8 && key.shifted;
    return { key, event: { code, key: value || (shifted ? key.shifted : key.key),
      windowsVirtualKeyCode: key.vk, location: key.location || 0 } };
  };
  const mouse = (type, x, y, extra = {}) => session.send("Input.dispatchMouseEvent",
    { type, x: Number(x), y: Number(y), buttons: held, modifiers, ...extra });

  const commands = {
    async open(page = "") {
      await session.send("Page.navigate", { url: url + page });
      return started(evaluate);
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
    async keydown(code, ...words) {
      const { key, event } = keyEvent(code, words.filter((w) => w !== "repeat")[0]);
      modifiers |= key.modifier || 0;
      // Ctrl makes no text: Ctrl + S is a shortcut, not an "s".
      const text = modifiers & 2 ? undefined : event.key.length === 1 ? event.key : key.text;
      await session.send("Input.dispatchKeyEvent", { ...event, type: text ? "keyDown" : "rawKeyDown",
        text, unmodifiedText: text && key.text, autoRepeat: words.includes("repeat"), modifiers });
      return "";
    },
    async keyup(code, value) {
      const { key, event } = keyEvent(code, value);
      modifiers &= ~(key.modifier || 0);
      await session.send("Input.dispatchKeyEvent", { ...event, type: "keyUp", modifiers });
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
    async ax(...words) {
      const { root } = await session.send("DOM.getDocument");
      const { nodeId } = await session.send("DOM.querySelector",
        { nodeId: root.nodeId, selector: words.join(" ") });
      if (!nodeId) throw new Error("no element " + words.join(" "));
      const { nodes } = await session.send("Accessibility.getPartialAXTree",
        { nodeId, fetchRelatives: false });
      const node = nodes[0] || {};
      return JSON.stringify([node.role && node.role.value, node.name && node.name.value]);
    },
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
    lacks: () => "",
  };

  return commands;
}

// Waits for the program to have started after a navigation, then for a few
// animation frames: the first pictures.
async function started(evaluate) {
  for (let i = 0; i < 400; ++i) {
    const frames = await evaluate("typeof Module !== 'undefined' && Module.calledRun ? 1 : 0").catch(() => 0);
    if (frames) break;
    await sleep(50);
  }
  await evaluate("new Promise(r => { let n = 0; const f = () => ++n >= 5 ? r(n) : requestAnimationFrame(f); requestAnimationFrame(f); })");
  return "";
}

// An expression or a script, run in the page as the DevTools' evaluate runs
// it (the value of its last statement, awaited), made into JSON text there:
// the WebDriver engines hand back no other value whole.
const asJson = (source) =>
  `(async () => JSON.stringify(await (0, eval)(${JSON.stringify(source)})))()`;

// Writes the browser's PNG to `file` as a binary PPM and returns its size.
function writePpm(file, base64) {
  const { w, h, rgb } = decodePng(Buffer.from(base64, "base64"));
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`P6\n${w} ${h}\n255\n`), rgb]));
  return `${w} ${h}`;
}

// The WebDriver key values (the private-use characters of the standard's
// table, or the character itself) that make each KeyboardEvent.code on a US
// layout.
const webdriverKeys = {
  ShiftLeft: "\uE008", ControlLeft: "\uE009", Escape: "\uE00C", Tab: "\uE004", Enter: "\uE007",
  Space: " ", KeyS: "s", ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014",
  ArrowDown: "\uE015", PageUp: "\uE00E", PageDown: "\uE00F", Home: "\uE011", F1: "\uE031",
  F2: "\uE032",
  Equal: "=", Minus: "-", Slash: "/", NumpadAdd: "\uE025", NumpadSubtract: "\uE027",
  BracketRight: "]", Digit1: "1",
};
const webdriverButtons = { left: 0, middle: 1, right: 2 };

// The value of a key for WebDriver's actions. WebDriver names a key by its
// value and takes the code from the US layout.
function webdriverKey(code) {
  const value = webdriverKeys[code];
  if (value === undefined) throw new Error("unknown key " + code);
  return value;
}
// The value a key makes where the layout is not the US one, or undefined.
function otherLayoutValue(code, words) {
  const made = words.filter((w) => w !== "repeat")[0];
  const us = keys[code] && [keys[code].key, keys[code].shifted];
  return made !== undefined && !(us && us.includes(made)) ? made : undefined;
}
const layoutKeys = "WebDriver takes a key's code from the US layout: another layout's keys are " +
  "events the page is sent (untrusted, as a script's), with the Shift and Ctrl held then";

// The verbs of the WebDriver engines, built on `perform` (one list of input
// sources' actions, run together) and `evaluate`. The input state (buttons,
// keys and fingers held) is the session's, kept between calls. A key pressed
// again while held is a repeat of it in WebDriver.
function webdriverInput(perform, evaluate, engine) {
  const mouse = (...actions) => perform([{ type: "pointer", id: "mouse",
    parameters: { pointerType: "mouse" }, actions }]);
  const at = (x, y) => ({ type: "pointerMove", x: Math.round(Number(x)), y: Math.round(Number(y)),
    origin: "viewport" });
  const held = new Set();
  const key = async (type, code, words) => {
    const made = otherLayoutValue(code, words);
    if (made === undefined) {
      await perform([{ type: "key", id: "keyboard", actions: [{ type, value: webdriverKey(code) }] }]);
      if (type === "keyDown") held.add(code); else held.delete(code);
      return;
    }
    // NOTE: ${layoutKeys}
    const init = { key: made, code, bubbles: true, cancelable: true, repeat: words.includes("repeat"),
      shiftKey: held.has("ShiftLeft"), ctrlKey: held.has("ControlLeft") };
    await evaluate(asJson(`(document.activeElement || document.body).dispatchEvent(new KeyboardEvent(` +
      `${JSON.stringify(type === "keyDown" ? "keydown" : "keyup")}, ${JSON.stringify(init)})) !== null`));
  };
  const fingers = new Map();
  return {
    async move(x, y) { await mouse(at(x, y)); return ""; },
    async down(b, x, y) { await mouse(at(x, y), { type: "pointerDown", button: webdriverButtons[b] }); return ""; },
    async up(b, x, y) { await mouse(at(x, y), { type: "pointerUp", button: webdriverButtons[b] }); return ""; },
    async wheel(dy, x, y) {
      await perform([{ type: "wheel", id: "wheel", actions: [{ type: "scroll",
        x: Math.round(Number(x)), y: Math.round(Number(y)), deltaX: 0, deltaY: Number(dy), origin: "viewport" }] }]);
      return "";
    },
    async keydown(code, ...words) { await key("keyDown", code, words); return ""; },
    async keyup(code, ...words) { await key("keyUp", code, words); return ""; },
    // Each finger is a touch pointer of its own; those of one event move in
    // one tick, which the browser sends as one touch event.
    async touch(type, ...words) {
      if (!["start", "move", "end", "cancel"].includes(type) || words.length % 3 !== 0)
        throw new Error("touch TYPE [ID X Y]...");
      if (type === "cancel") throw new Error(`${engine}: ${touchCancel}`);
      const now = new Map();
      for (let i = 0; i < words.length; i += 3) now.set(words[i], [words[i + 1], words[i + 2]]);
      const sources = [];
      for (const [id, [x, y]] of now) {
        const actions = [at(x, y)];
        if (!fingers.has(id)) actions.push({ type: "pointerDown", button: 0 });
        sources.push({ type: "pointer", id: "finger" + id, parameters: { pointerType: "touch" }, actions });
      }
      for (const id of fingers.keys()) {
        if (!now.has(id))
          sources.push({ type: "pointer", id: "finger" + id, parameters: { pointerType: "touch" },
            actions: [{ type: "pointerUp", button: 0 }] });
      }
      fingers.clear();
      for (const id of now.keys()) fingers.set(id, true);
      if (sources.length) await perform(sources);
      return "";
    },
    async eval(...words) {
      const text = await evaluate(asJson(words.join(" ")));
      return text === undefined ? "undefined" : text;
    },
  };
}
const touchCancel = "WebDriver's actions cannot cancel a touch (no pointerCancel)";


// Firefox (ESR), headless, through the WebDriver BiDi server built into it.
// NOTE: headless Firefox has WebGL only with an X display to open (DISPLAY,
// an Xvfb will do); without one getContext('webgl2') gives null.
async function firefox(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ik-web-firefox-"));
  // Touch events on without a touch screen, and no first-run pages.
  fs.writeFileSync(path.join(profile, "user.js"), [
    'user_pref("dom.w3c_touch_events.enabled", 1);',
    'user_pref("browser.shell.checkDefaultBrowser", false);',
    'user_pref("datareporting.policy.dataSubmissionEnabled", false);',
    'user_pref("browser.startup.homepage_override.mstone", "ignore");',
    'user_pref("toolkit.startup.max_resumed_crashes", -1);',
    'user_pref("browser.sessionstore.resume_from_crash", false);',
    "",
  ].join("\n"));
  // NOTE: Firefox gives the keyboard focus to its address bar when it starts
  // on about:blank, and a page navigated to later never gets it: the page's
  // document has no focus (no :focus-visible, Enter presses no button). A
  // page of its own to start on keeps the focus in the content.
  const child = spawn(browser, ["--headless", "--no-remote", "--profile", profile,
    `--width=${width}`, `--height=${height}`, "--remote-debugging-port=0", "data:text/html,"],
  { stdio: ["ignore", "ignore", "pipe"], detached: true });
  ended.push(() => {
    try { process.kill(-child.pid, "SIGKILL"); } catch (e) { /* gone already */ }
    try { fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 }); } catch (e) { /* left */ }
  });
  let log = "";
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("Firefox did not start: " + log.slice(-500))), 60000);
    child.stderr.on("data", (d) => {
      log += d;
      const m = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(log);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.on("exit", () => reject(new Error("Firefox ended at start: " + log.slice(-500))));
  });
  const session = new Connection(address + "/session", bidi);
  await session.opened();
  await session.send("session.new", { capabilities: { alwaysMatch: { unhandledPromptBehavior: { default: "ignore" } } } });
  const { contexts } = await session.send("browsingContext.getTree", { maxDepth: 0 });
  const context = contexts[0].context;
  const logs = [];
  session.listeners.push((m) => {
    if (m.method !== "log.entryAdded") return;
    const e = m.params;
    logs.push(e.type === "console" ? e.text : `${e.level}: ${e.text}`);
  });
  await session.send("session.subscribe", { events: ["log.entryAdded"] });
  const setViewport = (w, h, ratio) => session.send("browsingContext.setViewport",
    { context, viewport: { width: Number(w), height: Number(h) }, devicePixelRatio: Number(ratio) });
  await setViewport(width, height, 1);

  const evaluate = async (expression) => {
    const r = await session.send("script.evaluate", { expression, target: { context },
      awaitPromise: true, resultOwnership: "none", userActivation: true });
    if (r.type === "exception") throw new Error(r.exceptionDetails.text);
    return r.result.value;
  };
  const perform = (actions) => session.send("input.performActions", { context, actions });
  return {
    ...webdriverInput(perform, evaluate, "Firefox"),
    async open(page = "") {
      await session.send("browsingContext.navigate", { context, url: url + page, wait: "complete" });
      return started(evaluate);
    },
    async shot(file) {
      const { data } = await session.send("browsingContext.captureScreenshot", { context });
      return writePpm(file, data);
    },
    // The size and the pixel ratio; no phone's touch screen: Firefox's pages
    // get touch events here, but its media queries still see the X mouse.
    async viewport(w, h, ratio) { await setViewport(w, h, ratio); return ""; },
    async browser() { return String(child.pid); },
    async logs() { return JSON.stringify(logs.splice(0)); },
    async "without-webgl2"() {
      await session.send("script.addPreloadScript", { functionDeclaration: `() => {
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === "webgl2" ? null : get.call(this, kind, ...rest);
        };
      }` });
      return "";
    },
    lacks: (what) => ({
      "coarse-pointer": "Firefox: WebDriver BiDi cannot make the page's pointer a touch screen's (any-pointer: coarse)",
      "touch-cancel": `Firefox: ${touchCancel}`,
      ax: "Firefox: WebDriver BiDi has no accessibility tree",
    })[what] || "",
  };
}

// What the page served to WebKitGTK runs before anything of its own: the
// console kept for the driver (WebKitGTK's WebDriver has no console
// channel), and, once asked, no WebGL 2.
function webkitPreload(withoutWebgl2) {
  return `<script>
(() => {
  const kept = window.__ikLogs = [];
  for (const level of ["log", "info", "warn", "error"]) {
    const write = console[level];
    console[level] = function (...args) { kept.push(args.map(String).join(" ")); return write.apply(this, args); };
  }
  window.addEventListener("error", (e) => kept.push("exception: " + e.message));
  ${withoutWebgl2 ? `const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    return kind === "webgl2" ? null : get.call(this, kind, ...rest);
  };` : ""}
})();
</script>`;
}

// Runs a program to its end; fails with what it wrote to its error output.
function run(program, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { stdio: ["ignore", "ignore", "pipe"] });
    let error = "";
    child.stderr.on("data", (d) => { error += d; });
    child.on("error", reject);
    child.on("exit", (code) => code === 0 ? resolve() : reject(new Error(`${program} ${args.join(" ")}: ${error}`)));
  });
}

// A free TCP port on 127.0.0.1, as the system gives one.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// WebKitGTK's MiniBrowser through WebKitWebDriver (classic WebDriver over
// HTTP), on the X display in DISPLAY: it has no headless mode.
async function webkit(url, preload) {
  const port = await freePort();
  const child = spawn(browser, [`--port=${port}`, "--host=127.0.0.1"],
    { stdio: ["ignore", "ignore", "pipe"], detached: true });
  ended.push(() => { try { process.kill(-child.pid, "SIGKILL"); } catch (e) { /* gone already */ } });
  let log = "";
  child.stderr.on("data", (d) => { log += d; });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, where, body) => {
    const r = await fetch(base + where, { method, headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body) });
    const { value } = await r.json();
    if (!r.ok) throw new Error(`${value.error}: ${value.message}`);
    return value;
  };
  for (let attempt = 0; ; ++attempt) {
    try {
      if ((await call("GET", "/status")).ready) break;
    } catch (e) {
      if (attempt >= 300) throw new Error("WebKitWebDriver did not start: " + log.slice(-500));
    }
    await sleep(100);
  }
  const binary = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
  const { sessionId } = await call("POST", "/session", { capabilities: { alwaysMatch: {
    browserName: "MiniBrowser", "webkitgtk:browserOptions": { binary, args: ["--automation"] } } } });
  const session = (method, where, body) => call(method, `/session/${sessionId}${where}`, body);
  await session("POST", "/timeouts", { script: 120000, pageLoad: 60000 });

  const evaluate = async (expression) => {
    const [value, error] = await session("POST", "/execute/async", {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (0, eval)(${JSON.stringify(expression)}))
          .then((v) => done([v]), (e) => done([null, String(e && e.message || e)]));`,
      args: [] });
    if (error !== undefined) throw new Error(error);
    return value;
  };
  // NOTE: the window's outer size is not the page's: set it, see what the
  // page got, and set it again by the difference.
  const resize = async (w, h) => {
    let want = [Number(w), Number(h)];
    const inner = async () => JSON.parse(await evaluate("JSON.stringify([innerWidth, innerHeight])"));
    for (let i = 0; i < 6; ++i) {
      await session("POST", "/window/rect", { x: 0, y: 0, width: want[0], height: want[1] });
      // The page takes the new size after the call returns: wait until two
      // readings agree.
      let got = await inner();
      for (let t = 0; t < 20; ++t) {
        await sleep(50);
        const again = await inner();
        if (again[0] === got[0] && again[1] === got[1]) break;
        got = again;
      }
      if (got[0] === Number(w) && got[1] === Number(h)) return;
      want = [want[0] + Number(w) - got[0], want[1] + Number(h) - got[1]];
    }
    throw new Error(`WebKitGTK: the page did not become ${w} x ${h}`);
  };
  await resize(width, height);
  const logs = [];
  // The page's console since the last look; a page about to be left is
  // looked at first.
  const drain = async () => {
    const kept = await evaluate("JSON.stringify((window.__ikLogs || []).splice(0))").catch(() => "[]");
    logs.push(...JSON.parse(kept));
  };
  const perform = (actions) => session("POST", "/actions", { actions });
  // NOTE: WebKitGTK's WebDriver releases any button as the left one and
  // keeps the button it pressed held: after a right drag the page sees a
  // left button let go and a right one held through every later motion.
  // The mouse goes through the X server instead (XTest, by xdotool), as a
  // user's would, at the page's place on the screen.
  const origin = { x: 0, y: 0 };
  // Each step makes at least one mouse event; the page has them all before
  // this returns, as with the other engines' drivers.
  const pointer = async (...steps) => {
    const args = [];
    for (const [what, ...rest] of steps) args.push(what, ...rest.map(String));
    const before = Number(await evaluate("window.__ikMice || 0"));
    await run("xdotool", args);
    await evaluate(`new Promise((r) => { const t = performance.now(); const f = () =>
      (window.__ikMice || 0) >= ${before + steps.length} || performance.now() - t > 2000 ? r(0) : setTimeout(f, 5); f(); })`);
  };
  const onScreen = (x, y) => [origin.x + Math.round(Number(x)), origin.y + Math.round(Number(y))];
  const xButtons = { left: 1, middle: 2, right: 3 };
  // Where the page's top left corner is on the screen: the pointer moved
  // there by the X server, seen by the page.
  const locate = async () => {
    await evaluate(`window.__ikAt = null; window.__ikMice = 0;
      addEventListener("mousemove", (e) => { __ikAt = [e.clientX, e.clientY]; }, true);
      for (const type of ["mousemove", "mousedown", "mouseup", "wheel"]) addEventListener(type, () => ++__ikMice, true);`);
    await pointer(["mousemove", 401, 301], ["mousemove", 400, 300]);
    const at = JSON.parse(await evaluate("new Promise((r) => { const t = performance.now(); const f = () => __ikAt || performance.now() - t > 3000 ? r(JSON.stringify(__ikAt)) : setTimeout(f, 20); f(); })"));
    if (!at) throw new Error("WebKitGTK: the page saw no motion of the X pointer");
    origin.x = 400 - at[0];
    origin.y = 300 - at[1];
  };
  return {
    ...webdriverInput(perform, evaluate, "WebKitGTK"),
    async open(page = "") {
      await drain();
      await session("POST", "/url", { url: url + page });
      await started(evaluate);
      await locate();
      return "";
    },
    async move(x, y) { await pointer(["mousemove", ...onScreen(x, y)]); return ""; },
    async down(b, x, y) { await pointer(["mousemove", ...onScreen(x, y)], ["mousedown", xButtons[b]]); return ""; },
    async up(b, x, y) { await pointer(["mousemove", ...onScreen(x, y)], ["mouseup", xButtons[b]]); return ""; },
    // One notch of the X wheel: button 4 away from the user (a negative
    // DOM delta), 5 towards.
    async wheel(dy, x, y) {
      if (Number(dy) === 0) throw new Error("WebKitGTK: a wheel event moves by a notch, not 0");
      await pointer(["mousemove", ...onScreen(x, y)], ["click", Number(dy) < 0 ? 4 : 5]);
      return "";
    },
    async shot(file) { return writePpm(file, await session("GET", "/screenshot")); },
    async viewport(w, h, ratio, kind) {
      if (Number(ratio) !== 1) throw new Error(`WebKitGTK: ${pixelRatio}`);
      if (kind === "mobile") throw new Error(`WebKitGTK: ${noTouch}`);
      await resize(w, h);
      return "";
    },
    async touch() { throw new Error(`WebKitGTK: ${noTouch}`); },
    async ax(...words) {
      const found = await session("POST", "/element", { using: "css selector", value: words.join(" ") });
      const element = Object.values(found)[0];
      const role = await session("GET", `/element/${element}/computedrole`);
      const name = await session("GET", `/element/${element}/computedlabel`);
      return JSON.stringify([role, name]);
    },
    async browser() { return String(child.pid); },
    async logs() { await drain(); return JSON.stringify(logs.splice(0)); },
    async "without-webgl2"() {
      if (!preload) throw new Error("WebKitGTK: only a page this driver serves can be opened without WebGL 2");
      preload.withoutWebgl2 = true;
      return "";
    },
    lacks: (what) => ({
      touch: `WebKitGTK: ${noTouch}`,
      "coarse-pointer": `WebKitGTK: ${noTouch}`,
      "pixel-ratio": `WebKitGTK: ${pixelRatio}`,
      "key-repeat": "WebKitGTK: its WebDriver sends no keydown for a key already held (no repeats)",
    })[what] || "",
  };
}
const noTouch = "its WebDriver sends touch actions as mouse events, with no touch screen";
const pixelRatio = "its WebDriver sets the window's size, never the device pixel ratio";

async function main() {
  // WebKitGTK gets its console hook (and the switch for WebGL 2) in the page.
  const preload = engine === "webkit" && !served ? { withoutWebgl2: false } : null;
  const inject = preload
    ? (text) => text.replace(/<head>/i, (h) => h + webkitPreload(preload.withoutWebgl2))
    : undefined;
  const { server, port: httpPort } = served ? { server: null } : await serve(inject);
  if (server) ended.push(() => server.close());
  const url = served || `http://127.0.0.1:${httpPort}/`;
  const commands = await { chromium, firefox, webkit }[engine](url, preload);
  commands.quit = async () => process.exit(0);

  const lines = readline.createInterface({ input: process.stdin });
  console.log("ok ready");
  for await (const line of lines) {
    const [name, ...words] = line.trim().split(/\s+/);
    if (!name) continue;
    try {
      if (!commands[name]) throw new Error(`${engine}: no command ${name}`);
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
