// The page's conversion in headless chromium against the native converter on the same models.
// Page: from the file handed to the page's (started, warmed) worker to its outputs back in the
// page (as Blobs: one model is within the page's budget for them); in the worker: the conversion
// alone; with the harness: from the test driver's handing of the file to the page until it sees
// the result. CLI: the converter writing its three files. Memory: the converter worker's peak,
// sampled through the debugging protocol (its JavaScript heap and ArrayBuffers), and that plus
// its fixed WebAssembly memory; the same for the worker that keeps the outputs. The page's
// longest task: the longest the page's own thread was busy at a time (PerformanceObserver's
// long tasks, 50 ms and more), from the choice of the file until its view is built; the time to
// the view shown; the view's GLB export, from the click to the download, the first time (which
// makes the meshes) and the second. Medians of
// --runs timed runs, the memory from --memory-runs runs of its own; several builds of the page
// (--dist) alternate run by run.
// Many files: --many N small models (the examples in turn) chosen at once, from the choice to
// the last one done, with the page's own cost per file around the conversion (the whole time,
// less the conversions' time in the worker, over N); --many 0 leaves it out.
// Usage: node web/bench/browser_bench.mjs [--build DIR] [--kinds dense,mixed,garbage] [--sizes 1M,16M]
//        [--runs N] [--memory-runs N] [--many N] [--work DIR] [--dist DIR[,DIR...]]
// (after tools/build-web; the native build needs bench/make_workload).
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync, statSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { launch, openPage, serve, workerMemory } from '../test/harness.mjs';

const options = { build: 'build', kinds: 'dense,mixed,garbage', sizes: '1M,16M', runs: '5', 'memory-runs': '2', many: '200', dist: 'web/dist', work: join(tmpdir(), 'quelmor-bench') };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const root = resolve(new URL('../..', import.meta.url).pathname);
const build = resolve(options.build);
const runs = Number(options.runs);
const memoryRuns = Number(options['memory-runs']);
mkdirSync(options.work, { recursive: true });

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function nativeMilliseconds(model) {
  // The drawing is written beside the model: a link to it in a scratch directory keeps it there.
  const directory = mkdtempSync(join(tmpdir(), 'quelmor-bench-native-'));
  symlinkSync(model, join(directory, basename(model)));
  const started = process.hrtime.bigint();
  execFileSync('sh', ['-c', `"$0" "$1" > stdout.txt`, join(build, 'quelmor'), basename(model)], { cwd: directory });
  const milliseconds = Number(process.hrtime.bigint() - started) / 1e6;
  rmSync(directory, { recursive: true });
  return milliseconds;
}

// One server per build of the page: with several (--dist a,b) their runs alternate, so that the
// machine's changing load falls on each alike.
const dists = options.dist.split(',');
const servers = await Promise.all(dists.map((dist) => serve(resolve(root, dist))));
const browser = await launch();

// The memory sampler's questions interrupt the workers, so the timed runs go without it and the
// memory is watched in runs of its own.
async function pageRun(origin, model, watchMemory) {
  const { page, context } = await openPage(browser, origin);
  await page.waitForFunction(() => document.body.dataset.converter === 'ready');
  const memory = watchMemory ? await workerMemory(context, page) : { stop: async () => ({ peak: 0, blobPeak: 0 }) };
  // The page's own thread: its longest task from the choice of the file to the view built.
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.duration)))
      .observe({ type: 'longtask' });
  });
  const started = Date.now();
  await page.setInputFiles('#files', [model]);
  await page.waitForFunction(() => document.querySelector('[data-model]')?.dataset.milliseconds, null,
    { timeout: 300000, polling: 5 });
  const wall = Date.now() - started;
  await page.waitForFunction((name) => {
    const view = document.getElementById('view');
    return view.dataset.shows === name && ['shown', 'empty'].includes(view.dataset.state);
  }, basename(model), { timeout: 300000, polling: 20 });
  const shown = Date.now() - started;
  const longestTask = await page.evaluate(() => Math.max(0, ...window.longTasks));
  const { peak, blobPeak } = await memory.stop();
  // The meshes: the view's GLB export, from the click to the download, the first time (which
  // makes them where they are made on demand) and the second.
  const exports = [];
  if (!watchMemory) {
    const glb = page.getByRole('toolbar', { name: 'View tools' }).getByRole('button', { name: 'GLB', exact: true });
    for (let round = 0; round < 2; ++round) {
      const clicked = Date.now();
      await Promise.all([page.waitForEvent('download', { timeout: 300000 }), glb.dispatchEvent('click')]);
      exports.push(Date.now() - clicked);
    }
  }
  const times = await page.evaluate(() => document.querySelector('[data-model]').dataset);
  const inWorker = Number(times.milliseconds);
  const inPage = Number(times.pageMilliseconds);
  const wasm = Number(times.wasmBytes);
  await context.close();
  return { wall, shown, inPage, inWorker, peak, blobPeak, wasm, longestTask, firstExport: exports[0], secondExport: exports[1] };
}

const rows = [];
for (const kind of options.kinds.split(',').filter(Boolean)) {
  for (const size of options.sizes.split(',')) {
    const model = join(options.work, `${kind}-${size}.mdl`);
    if (!existsSync(model)) execFileSync(join(build, 'bench/make_workload'), [kind, size, '1', model]);
    const native = [];
    const pages = dists.map(() => []);
    const watched = dists.map(() => []);
    for (let run = 0; run < runs; ++run) {
      native.push(nativeMilliseconds(model));
      for (let d = 0; d < dists.length; ++d) pages[d].push(await pageRun(servers[d].origin, model, false));
    }
    for (let run = 0; run < memoryRuns; ++run) {
      for (let d = 0; d < dists.length; ++d) watched[d].push(await pageRun(servers[d].origin, model, true));
    }
    const mib = statSync(model).size / 1048576;
    dists.forEach((dist, d) => {
      const page = pages[d];
      const row = {
        dist, kind, size,
        native: median(native),
        wall: median(page.map((r) => r.wall)),
        shown: median(page.map((r) => r.shown)),
        firstExport: median(page.map((r) => r.firstExport)),
        secondExport: median(page.map((r) => r.secondExport)),
        inPage: median(page.map((r) => r.inPage)),
        inWorker: median(page.map((r) => r.inWorker)),
        peak: Math.max(...watched[d].map((r) => r.peak)) / 1048576,
        blobPeak: Math.max(...watched[d].map((r) => r.blobPeak)) / 1048576,
        wasm: Math.max(...page.map((r) => r.wasm)) / 1048576,
        longestTask: Math.max(...page.map((r) => r.longestTask)),
      };
      row.ratioWall = row.native / row.wall;
      row.ratioPage = row.native / row.inPage;
      row.ratioWorker = row.native / row.inWorker;
      row.mibPerSecond = mib / (row.inPage / 1000);
      rows.push(row);
    });
    console.error(`${basename(model)} done`);
  }
}
// Many small files at once, --runs times per build.
const many = Number(options.many);
const manyRows = [];
if (many > 0) {
  const directory = join(options.work, `many-${many}`);
  mkdirSync(directory, { recursive: true });
  const examples = ['cube', 'fan', 'layers', 'prism', 'wireframe'];
  const models = Array.from({ length: many }, (_, i) => {
    const path = join(directory, `m${String(i).padStart(4, '0')}.mdl`);
    if (!existsSync(path)) copyFileSync(join(root, 'examples', `${examples[i % examples.length]}.mdl`), path);
    return path;
  });
  const results = dists.map(() => []);
  for (let run = 0; run < runs; ++run) {
    for (let d = 0; d < dists.length; ++d) {
      const { page, context } = await openPage(browser, servers[d].origin);
      await page.waitForFunction(() => document.body.dataset.converter === 'ready');
      const started = Date.now();
      await page.setInputFiles('#files', models);
      await page.waitForFunction((count) => document.querySelectorAll('article.model[data-state="done"]').length === count,
        many, { timeout: 300000, polling: 20 });
      const wall = Date.now() - started;
      const converting = await page.evaluate(() => [...document.querySelectorAll('article.model')]
        .reduce((sum, card) => sum + Number(card.dataset.milliseconds), 0));
      results[d].push({ wall, converting, perFile: (wall - converting) / many });
      await context.close();
    }
  }
  dists.forEach((dist, d) => manyRows.push({
    dist,
    wall: median(results[d].map((r) => r.wall)),
    converting: median(results[d].map((r) => r.converting)),
    perFile: median(results[d].map((r) => r.perFile)),
  }));
  console.error(`${many} files done`);
}

await browser.close();
for (const { server } of servers) server.close();

const several = dists.length > 1;
console.log(`| ${several ? 'page built from | ' : ''}kind | size | CLI | page | in the worker | with the harness | CLI / page | CLI / worker | CLI / with harness | page MiB/s | converter worker peak: heap and buffers | + WebAssembly memory | output worker peak | page's longest task | to the view shown | first GLB export | second |`);
console.log(`|${several ? '---|' : ''}---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|`);
for (const r of rows) {
  console.log(`| ${several ? `${r.dist} | ` : ''}${r.kind} | ${r.size} | ${r.native.toFixed(1)} ms | ${r.inPage.toFixed(0)} ms | ${r.inWorker.toFixed(0)} ms | ` +
    `${r.wall.toFixed(0)} ms | **${r.ratioPage.toFixed(2)}** | ${r.ratioWorker.toFixed(2)} | ${r.ratioWall.toFixed(2)} | ` +
    `${r.mibPerSecond.toFixed(0)} | ${r.peak.toFixed(1)} MiB | ${(r.peak + r.wasm).toFixed(1)} MiB | ${r.blobPeak ? `${r.blobPeak.toFixed(1)} MiB` : '–'} | ${r.longestTask.toFixed(0)} ms | ` +
    `${r.shown.toFixed(0)} ms | ${r.firstExport.toFixed(0)} ms | ${r.secondExport.toFixed(0)} ms |`);
}
if (manyRows.length > 0) {
  console.log('');
  console.log(`| ${several ? 'page built from | ' : ''}files | chosen to all done | conversions in the worker | page's cost per file around the conversion |`);
  console.log(`|${several ? '---|' : ''}---|---|---|---|`);
  for (const r of manyRows) {
    console.log(`| ${several ? `${r.dist} | ` : ''}${many} | ${r.wall.toFixed(0)} ms | ${r.converting.toFixed(0)} ms | ${r.perFile.toFixed(1)} ms |`);
  }
}
