// What the browser tests and the browser benchmark share: a static file server for web/dist on
// the loopback address, headless chromium (Debian's own), the native converter run on a model
// in a scratch directory, and a watch on every request the page makes.
import { execFileSync } from 'node:child_process';
import { copyFileSync, createReadStream, mkdtempSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.map': 'application/json',
};

export function serve(root) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(root, path === '/' ? 'index.html' : path);
    let size = -1;
    try {
      size = statSync(file).isFile() ? statSync(file).size : -1;
    } catch {
      size = -1;
    }
    if (!file.startsWith(root) || size < 0) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream',
      'Content-Length': size,
      'Cache-Control': 'no-store',
    });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, origin: `http://127.0.0.1:${server.address().port}` }));
  });
}

const kBrowserOptions = {
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
};
const kContextOptions = { acceptDownloads: true, viewport: { width: 1200, height: 900 } };
// Every wait is for an event of the page; this bound only ends the wait for one that never
// comes, far past what the slowest step takes on two loaded cores (under a minute), so that no
// verdict depends on the machine's speed.
const kLostEventMilliseconds = 10 * 60 * 1000;

export async function launch() {
  return chromium.launch(kBrowserOptions);
}

// A page of a fresh context on the server's origin, kept off the disk as a private window is;
// every request to another origin is refused and recorded in `foreign`.
export async function openPage(browser, origin, contextOptions = {}, path = '/') {
  return openPageIn(await browser.newContext({ ...kContextOptions, ...contextOptions }), origin, path);
}

// The same in a normal window: a browser of its own with its profile in `profile`, on the disk.
export async function openPageInProfile(profile, origin) {
  return openPageIn(await chromium.launchPersistentContext(profile, { ...kBrowserOptions, ...kContextOptions }), origin);
}

async function openPageIn(context, origin, path = '/') {
  context.setDefaultTimeout(kLostEventMilliseconds);
  const foreign = [];
  const problems = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (new URL(url).origin === origin) return route.continue();
    foreign.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(origin) && !url.startsWith('blob:') && !url.startsWith('data:')) foreign.push(url);
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await page.goto(`${origin}${path}`);
  return { context, page, foreign, problems };
}

// Runs the native converter on a copy of `model` in a directory of its own; returns the paths
// of its drawing and trace log and its standard output.
export function convertNatively(binary, model) {
  const directory = mkdtempSync(join(tmpdir(), 'quelmor-native-'));
  const name = basename(model);
  copyFileSync(model, join(directory, name));
  const stdout = execFileSync(binary, [name], { cwd: directory, stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 30 });
  return { directory, stdout, trace: join(directory, 'Dbg.txt') };
}

export function sameBytes(pathA, bufferB) {
  const a = readFileSync(pathA);
  return a.length === bufferB.length && a.equals(bufferB);
}

// Waits until every file's result has its final state.
export async function waitForResults(page, names) {
  await page.waitForFunction(
    (wanted) => wanted.every((name) => {
      const card = [...document.querySelectorAll('[data-model]')].find((c) => c.dataset.model === name);
      return card && ['done', 'failed', 'cancelled'].includes(card.dataset.state);
    }),
    names,
    { polling: 50 },
  );
}

export function card(page, name) {
  return page.locator(`[data-model="${name.replace(/"/g, '\\"')}"]`).last();
}

// The bytes behind one download link, read in the page (chromium holds back a page's downloads
// after the first few, so the tests click only some of them).
export async function linkBytes(link) {
  const [name, base64] = await link.evaluate(async (a) => {
    const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return [a.download, btoa(text)];
  });
  return { name, bytes: Buffer.from(base64, 'base64') };
}

// The bytes behind one download link (or button), through the browser's own download. The click
// is dispatched without waiting for the page's frames to settle: software rendering of a large
// view may hold them back for seconds.
export async function download(page, link) {
  const [event] = await Promise.all([page.waitForEvent('download'), link.dispatchEvent('click')]);
  const path = await event.path();
  return { name: event.suggestedFilename(), bytes: readFileSync(path) };
}

// Samples the memory of the page's workers through the browser's debugging protocol, which
// answers while a worker is busy: each worker's JavaScript heap plus the ArrayBuffers it holds
// (not the WebAssembly memory, which the protocol leaves out). watching() settles once the
// converter's worker has answered a first question, so that a conversion started after it is
// watched from its start however slowly the machine attaches; stop() gives the peak of the
// converter's worker (`peak`) and of the worker that makes its outputs into Blobs (`blobPeak`;
// seen only when that worker was started before the watch, as once the page's converter is ready).
export async function workerMemory(context, page) {
  const cdp = await context.newCDPSession(page);
  const sessions = new Map(); // session id: the worker's role
  const peaks = { converter: 0, blobs: 0 };
  const waiting = new Map();
  let nextId = 1;
  let samples = 0;
  let running = true;
  let firstSample;
  const watched = new Promise((resolve) => {
    firstSample = resolve;
  });
  const attached = new Set(); // target ids
  cdp.on('Target.receivedMessageFromTarget', ({ message }) => {
    const reply = JSON.parse(message);
    waiting.get(reply.id)?.answer(reply);
  });
  // A worker that ends answers no more: what it was asked counts as no answer.
  cdp.on('Target.detachedFromTarget', ({ sessionId }) => {
    sessions.delete(sessionId);
    for (const asked of [...waiting.values()]) {
      if (asked.sessionId === sessionId) asked.answer(null);
    }
  });
  // A worker is known by its script's address, which a target may be given only after it was
  // created.
  const watch = async (targetInfo) => {
    if (targetInfo.type !== 'worker' || attached.has(targetInfo.targetId)) return;
    // The readers of drawings for the view are not watched.
    const role = /convert_worker/.test(targetInfo.url) ? 'converter' : /output_worker/.test(targetInfo.url) ? 'blobs' : null;
    if (!role) return;
    attached.add(targetInfo.targetId);
    try {
      const { sessionId } = await cdp.send('Target.attachToTarget', { targetId: targetInfo.targetId, flatten: false });
      sessions.set(sessionId, role);
    } catch {
      // The worker ended before it could be watched.
    }
  };
  cdp.on('Target.targetCreated', ({ targetInfo }) => watch(targetInfo));
  cdp.on('Target.targetInfoChanged', ({ targetInfo }) => watch(targetInfo));
  await cdp.send('Target.setDiscoverTargets', { discover: true });
  // Each question waits for its answer, however long a loaded machine takes to give it, or for
  // its worker's end; the time limit only keeps a lost answer from holding the test for ever.
  const ask = (sessionId) =>
    new Promise((resolve) => {
      const id = nextId++;
      const timer = setTimeout(() => answer(null), 60000);
      const answer = (reply) => {
        clearTimeout(timer);
        waiting.delete(id);
        resolve(reply);
      };
      waiting.set(id, { sessionId, answer });
      cdp
        .send('Target.sendMessageToTarget', { sessionId, message: JSON.stringify({ id, method: 'Runtime.getHeapUsage' }) })
        .catch(() => answer(null));
    });
  const sample = async () => {
    for (const [sessionId, role] of [...sessions]) {
      const usage = (await ask(sessionId))?.result;
      if (!usage) continue;
      peaks[role] = Math.max(peaks[role], usage.usedSize + usage.embedderHeapUsedSize + usage.backingStorageSize);
      if (role === 'converter' && ++samples === 1) firstSample();
    }
  };
  const loop = (async () => {
    while (running) {
      await sample();
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
  })();
  return {
    watching: () => watched,
    async stop() {
      running = false;
      await loop;
      // Once more after the end: what the conversion left that no collection took yet. The
      // converter's worker outlives its conversion, so this sample is taken even when the
      // conversion was over before the first question reached the worker.
      await sample();
      await cdp.detach().catch(() => {});
      return { peak: peaks.converter, blobPeak: peaks.blobs, samples };
    },
  };
}
