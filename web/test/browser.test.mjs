// The page in headless chromium against the native converter: every download equal to what the
// command line writes, byte for byte; the view drawn; several files and their zip; Cancel; large
// models with progress and bounded memory; bad input; a failing worker; no request off the
// page's origin. Run by run.sh, which names the native build.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { unzipSync } from 'fflate';
import {
  card, convertNatively, download, launch, linkBytes, openPage, sameBytes, serve, waitForResults, workerMemory,
} from './harness.mjs';

const build = resolve(process.env.QUELMOR_BUILD ?? 'build');
const binary = join(build, 'quelmor');
const root = resolve(new URL('../..', import.meta.url).pathname);
const work = mkdtempSync(join(tmpdir(), 'quelmor-browser-'));

let server;
let origin;
let browser;
const pages = [];
const scratch = [work];

// A page in a context of its own; the context of the test before is closed first, so that
// its memory is not counted in the next one.
async function newPage() {
  await pages.at(-1)?.context.close();
  const opened = await openPage(browser, origin);
  pages.push(opened);
  return opened;
}

before(async () => {
  ({ server, origin } = await serve(join(root, 'web/dist')));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
  for (const directory of scratch) rmSync(directory, { recursive: true, force: true });
  for (const { foreign, problems } of pages) {
    assert.deepEqual(foreign, [], 'requests that left the origin');
    assert.deepEqual(problems, [], 'errors on the page');
  }
});

// The three downloads of one model, each compared with the native converter's file.
async function checkDownloads(page, model, { click = true } = {}) {
  const fetchLink = click ? (link) => download(page, link) : linkBytes;
  const native = convertNatively(binary, model);
  scratch.push(native.directory);
  const name = basename(model);
  const result = card(page, name);
  assert.equal(await result.getAttribute('data-state'), 'done', name);
  const dxfName = readdirSync(native.directory).find((file) => file.endsWith('.dxf'));
  const dxf = await fetchLink(result.locator('a[download][data-output="dxf"]'));
  assert.equal(dxf.name, dxfName, `${name}: the drawing's name`);
  assert.ok(sameBytes(join(native.directory, dxfName), dxf.bytes), `${name}: the drawing`);
  const trace = await fetchLink(result.locator('a[download][data-output="trace"]'));
  assert.equal(trace.name, 'Dbg.txt');
  assert.ok(sameBytes(native.trace, trace.bytes), `${name}: the trace log`);
  const console = await fetchLink(result.locator('a[download][data-output="console"]'));
  assert.equal(console.name, 'console.txt');
  assert.ok(native.stdout.equals(console.bytes), `${name}: the console listing`);
  return native;
}

// The entity counts the page shows, as "KIND LAYER COUNT" lines, sorted.
async function shownCounts(page, name) {
  return card(page, name).locator('table.counts tr[data-layer]').evaluateAll((rows) =>
    rows.flatMap((row) => [...row.querySelectorAll('td[data-kind]')]
      .filter((cell) => cell.textContent !== '0')
      .map((cell) => `${cell.dataset.kind} ${row.dataset.layer} ${cell.textContent}`)).sort());
}

// A fingerprint of what the view's canvas shows, and how many of its pixels differ from the
// background.
async function canvasPicture(page) {
  return page.evaluate(() => {
    const source = document.getElementById('view');
    const copy = document.createElement('canvas');
    copy.width = source.width;
    copy.height = source.height;
    const context = copy.getContext('2d');
    context.drawImage(source, 0, 0);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    let drawn = 0;
    let hash = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i] !== pixels[0] || pixels[i + 1] !== pixels[1] || pixels[i + 2] !== pixels[2]) ++drawn;
      hash = (hash * 31 + pixels[i] + pixels[i + 1] * 7 + pixels[i + 2] * 13) | 0;
    }
    return { drawn, hash };
  });
}

test('every example and 30 generated models: the downloads equal the native outputs, the zip holds them all', async () => {
  const generated = join(work, 'generated');
  execFileSync('mkdir', ['-p', generated]);
  execFileSync(join(build, 'testkit/make_models'), ['20261218', '30', generated]);
  const examples = readdirSync(join(root, 'examples')).filter((f) => f.endsWith('.mdl')).map((f) => join(root, 'examples', f));
  const models = readdirSync(generated).filter((f) => f.endsWith('.mdl')).map((f) => join(generated, f));
  const all = [...examples, ...models];
  const { page } = await newPage();
  await page.setInputFiles('#files', all);
  await waitForResults(page, all.map((m) => basename(m)), 300000);
  const natives = new Map();
  for (const model of all) {
    // The browser's own download for the first model, the link's bytes read in the page after.
    natives.set(basename(model), await checkDownloads(page, model, { click: model === all[0] }));
  }
  for (const model of models) {
    const expected = readFileSync(model.replace(/\.mdl$/, '.counts'), 'latin1').split('\n')
      .filter((line) => /^(LINE|3DFACE|POLYLINE) /.test(line)).sort();
    assert.deepEqual(await shownCounts(page, basename(model)), expected, `${basename(model)}: entity counts`);
  }

  const zipLink = page.locator('a[data-output="zip"]');
  await page.waitForFunction((count) => {
    const link = document.querySelector('a[data-output="zip"]');
    return !link.hidden && Number(link.dataset.files) === count;
  }, all.length);
  const zip = unzipSync(new Uint8Array((await linkBytes(zipLink)).bytes));
  assert.equal(Object.keys(zip).length, 3 * all.length);
  for (const [name, native] of natives) {
    const dxfName = readdirSync(native.directory).find((file) => file.endsWith('.dxf'));
    assert.ok(sameBytes(join(native.directory, dxfName), Buffer.from(zip[`${name}/${dxfName}`])), `zip: ${name} drawing`);
    assert.ok(sameBytes(native.trace, Buffer.from(zip[`${name}/Dbg.txt`])), `zip: ${name} trace`);
    assert.ok(native.stdout.equals(Buffer.from(zip[`${name}/console.txt`])), `zip: ${name} console`);
  }
});

test('the view draws the model, and two models look different', async () => {
  const { page } = await newPage();
  await page.setInputFiles('#files', [join(root, 'examples/cube.mdl')]);
  await waitForResults(page, ['cube.mdl']);
  const cube = await canvasPicture(page);
  assert.ok(cube.drawn > 1000, `the cube covers ${cube.drawn} pixels`);
  assert.equal(await page.locator('#legend input[type=checkbox]').count(), 1);
  await page.setInputFiles('#files', [join(root, 'examples/prism.mdl')]);
  await waitForResults(page, ['prism.mdl']);
  const prism = await canvasPicture(page);
  assert.ok(prism.drawn > 1000);
  assert.notEqual(prism.hash, cube.hash);
  // Each result can be shown again.
  await card(page, 'cube.mdl').getByRole('button', { name: 'Show in the 3D view' }).click();
  assert.equal((await canvasPicture(page)).hash, cube.hash);
  // Hiding the only layer leaves the background.
  await page.locator('#legend input[type=checkbox]').first().uncheck();
  assert.equal((await canvasPicture(page)).drawn, 0);
});

test('bad input converts as the command line does and says that no model records were found', async () => {
  const cases = {
    'empty.mdl': Buffer.alloc(0),
    'short.mdl': Buffer.alloc(6002, 0x29),
    'norecords.mdl': Buffer.alloc(9000, 0x01),
  };
  const paths = Object.entries(cases).map(([name, bytes]) => {
    writeFileSync(join(work, name), bytes);
    return join(work, name);
  });
  const { page } = await newPage();
  await page.setInputFiles('#files', paths);
  await waitForResults(page, Object.keys(cases));
  for (const path of paths) {
    await checkDownloads(page, path);
    const text = await card(page, basename(path)).locator('.message').innerText();
    assert.match(text, /no model records were found/, basename(path));
  }
});

test('a worker that fails shows its message, and the page converts the next file', async () => {
  const { page, context } = await newPage();
  // The page's worker gets a broken WebAssembly file; the one started for the next file, the
  // real one.
  let broken = true;
  await context.route('**/quelmor.wasm', (route) =>
    broken ? route.fulfill({ status: 200, contentType: 'application/wasm', body: 'not wasm' }) : route.continue());
  await page.reload();
  await page.setInputFiles('#files', [join(root, 'examples/fan.mdl')]);
  await waitForResults(page, ['fan.mdl']);
  assert.equal(await card(page, 'fan.mdl').getAttribute('data-state'), 'failed');
  assert.match(await card(page, 'fan.mdl').locator('.message').innerText(), /failed.*goes on working/s);
  broken = false;
  await page.setInputFiles('#files', [join(root, 'examples/wireframe.mdl')]);
  await waitForResults(page, ['wireframe.mdl']);
  await checkDownloads(page, join(root, 'examples/wireframe.mdl'));
});

function workload(kind, size) {
  const path = join(work, `${kind}-${size}.mdl`);
  execFileSync(join(build, 'bench/make_workload'), [kind, size, '1', path]);
  return path;
}

test('Cancel ends a conversion, and the next file converts', async () => {
  const model = workload('garbage', '16M');
  const { page } = await newPage();
  await page.setInputFiles('#files', [model]);
  const result = card(page, basename(model));
  await page.waitForFunction(() => Number(document.querySelector('[data-model]')?.dataset.scanned) > 0, null, { polling: 10 });
  await result.getByRole('button', { name: 'Cancel' }).click();
  assert.equal(await result.getAttribute('data-state'), 'cancelled');
  assert.equal(await result.locator('a[download]').count(), 0);
  await page.setInputFiles('#files', [join(root, 'examples/layers.mdl')]);
  await waitForResults(page, ['layers.mdl']);
  await checkDownloads(page, join(root, 'examples/layers.mdl'));
});

// Converts one model in a page of its own, watching the progress shown and the memory of the
// converter's worker until the conversion ends.
async function convertWatched(model) {
  const { page, context } = await newPage();
  await page.evaluate(() => {
    window.progressSeen = [];
    new MutationObserver(() => {
      const card = document.querySelector('[data-model]');
      if (card?.dataset.scanned) window.progressSeen.push(Number(card.dataset.scanned));
    }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['data-scanned'] });
  });
  const memory = await workerMemory(context, page);
  await page.setInputFiles('#files', [model]);
  // Until the conversion ends; the drawing's reading back for the view comes after it.
  await page.waitForFunction(() => document.querySelector('[data-model]')?.dataset.milliseconds, null, { timeout: 120000 });
  const { peak, samples } = await memory.stop();
  await waitForResults(page, [basename(model)]);
  return { page, peak, samples, progress: await page.evaluate(() => window.progressSeen) };
}

for (const kind of ['dense', 'mixed', 'garbage']) {
  test(`a 16 MiB ${kind} model: progress advances, the worker's memory stays bounded, the downloads equal the native ones`, async () => {
    const model = workload(kind, '16M');
    const { page, peak, samples, progress } = await convertWatched(model);
    assert.ok(progress.length >= 2, `progress shown ${progress.length} times`);
    for (let i = 1; i < progress.length; ++i) assert.ok(progress[i] >= progress[i - 1], 'progress never goes back');
    const native = await checkDownloads(page, model);
    const outputBytes = readFileSync(native.trace).length + native.stdout.length +
      readFileSync(join(native.directory, basename(model).replace(/\.mdl$/, '.dxf'))).length;
    // Besides its fixed WebAssembly memory the converter's worker holds at most two pieces of the
    // file (4 MiB each), its eight output buffers (1 MiB each) and its own few objects (the Blob
    // maker, its second worker, holds at most those eight buffers). The outputs, 150 to 220 MiB
    // here, go to Blobs as they are written.
    assert.ok(samples > 0, 'the worker\'s memory was sampled');
    assert.ok(peak < 24 * 1048576,
      `the worker's memory peaked at ${(peak / 1048576).toFixed(1)} MiB for ${(outputBytes / 1048576).toFixed(0)} MiB of output`);
  });
}

test('a file dropped on the page converts; the file button is reached by the keyboard', async () => {
  const { page } = await newPage();
  const bytes = [...readFileSync(join(root, 'examples/wireframe.mdl'))];
  await page.evaluate((content) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(content)], 'wireframe.mdl'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, bytes);
  await waitForResults(page, ['wireframe.mdl']);
  assert.equal(await card(page, 'wireframe.mdl').getAttribute('data-state'), 'done');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'files');
  assert.ok(await page.locator('label[for="files"]').isVisible());
});

test('the page shows its version; opened from a file it says plainly that it must be served', async () => {
  const { page } = await newPage();
  const version = readFileSync(join(root, 'CMakeLists.txt'), 'utf8').match(/project\(quelmor VERSION ([0-9.]+)/)[1];
  assert.equal(await page.locator('#version').innerText(), version);
  assert.equal(await page.locator('#must-be-served').count(), 0, 'the notice is gone on a served page');
  const context = await browser.newContext();
  const local = await context.newPage();
  await local.goto(`file://${join(root, 'web/dist/index.html')}`);
  const notice = local.locator('#must-be-served');
  assert.ok(await notice.isVisible(), 'the notice shows on a page opened from a file');
  assert.match(await notice.innerText(), /must be served.*python3 -m http\.server/s);
  await context.close();
});
