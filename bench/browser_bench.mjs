// The page's conversion in headless chromium against the native converter on the same models:
// the time from handing the file to the page to the end of its conversion (the worker's start
// and the WebAssembly's compilation included), the time of the conversion inside the worker,
// the converter's time on the command line writing its files, and the worker's peak memory.
// Usage: node bench/browser_bench.mjs [--build DIR] [--sizes 1M,16M] [--runs N] [--work DIR]
// (after tools/build-web; the native build needs bench/make_workload).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { launch, openPage, serve, workerMemory } from '../web/test/harness.mjs';

const options = { build: 'build', sizes: '1M,16M', runs: '5', work: join(tmpdir(), 'quelmor-bench') };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const root = resolve(new URL('..', import.meta.url).pathname);
const build = resolve(options.build);
const runs = Number(options.runs);
mkdirSync(options.work, { recursive: true });

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function nativeMilliseconds(model) {
  const directory = mkdtempSync(join(tmpdir(), 'quelmor-bench-native-'));
  const started = process.hrtime.bigint();
  execFileSync('sh', ['-c', `"$0" "$1" > stdout.txt`, join(build, 'quelmor'), model], { cwd: directory });
  const milliseconds = Number(process.hrtime.bigint() - started) / 1e6;
  rmSync(directory, { recursive: true });
  return milliseconds;
}

const { server, origin } = await serve(join(root, 'web/dist'));
const browser = await launch();

async function pageRun(model) {
  const { page, context } = await openPage(browser, origin);
  const memory = await workerMemory(context, page);
  const started = Date.now();
  await page.setInputFiles('#files', [model]);
  await page.waitForFunction(() => document.querySelector('[data-model]')?.dataset.milliseconds, null,
    { timeout: 300000, polling: 5 });
  const wall = Date.now() - started;
  const { peak } = await memory.stop();
  const inWorker = Number(await page.evaluate(() => document.querySelector('[data-model]').dataset.milliseconds));
  await context.close();
  return { wall, inWorker, peak };
}

const rows = [];
for (const kind of ['dense', 'mixed', 'garbage']) {
  for (const size of options.sizes.split(',')) {
    const model = join(options.work, `${kind}-${size}.mdl`);
    if (!existsSync(model)) execFileSync(join(build, 'bench/make_workload'), [kind, size, '1', model]);
    const native = [];
    const page = [];
    for (let run = 0; run < runs; ++run) {
      native.push(nativeMilliseconds(model));
      page.push(await pageRun(model));
    }
    const mib = statSync(model).size / 1048576;
    const row = {
      kind, size,
      native: median(native),
      wall: median(page.map((r) => r.wall)),
      inWorker: median(page.map((r) => r.inWorker)),
      peak: Math.max(...page.map((r) => r.peak)) / 1048576,
    };
    row.ratioWall = row.native / row.wall;
    row.ratioWorker = row.native / row.inWorker;
    row.mibPerSecond = mib / (row.wall / 1000);
    rows.push(row);
    console.error(`${basename(model)} done`);
  }
}
await browser.close();
server.close();

console.log('| kind | size | CLI | page (file to outputs) | in the worker | CLI / page | CLI / worker | page MiB/s | worker peak memory |');
console.log('|---|---|---|---|---|---|---|---|---|');
for (const r of rows) {
  console.log(`| ${r.kind} | ${r.size} | ${r.native.toFixed(1)} ms | ${r.wall.toFixed(0)} ms | ${r.inWorker.toFixed(0)} ms | ` +
    `**${r.ratioWall.toFixed(2)}** | ${r.ratioWorker.toFixed(2)} | ${r.mibPerSecond.toFixed(0)} | ${r.peak.toFixed(1)} MiB |`);
}
