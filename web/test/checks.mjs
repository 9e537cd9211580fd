// What the browser tests check a page with: its downloads against the native converter's files,
// its counts, its view and its zip, and the models they convert.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { canvasPicture, card, convertNatively, download, linkBytes, sameBytes, waitForView } from './harness.mjs';
import { binary, build, root, scratch, work } from './session.mjs';

// Counts as the page writes them, in the browser's locale (harness.mjs: en-US).
export const grouped = (count) => new Intl.NumberFormat('en-US').format(count);

// The console listing's name beside a drawing, as the batch mode's --listing writes it.
export function listingName(dxfName) {
  return dxfName.replace(/\.dxf$/, '.listing.txt');
}

// The three downloads of one model, each compared with the native converter's file.
export async function checkDownloads(page, model, { click = true } = {}) {
  const fetchLink = click ? (link) => download(page, link) : linkBytes;
  const native = convertNatively(binary, model);
  scratch.push(native.directory);
  const name = basename(model);
  const result = card(page, name);
  assert.ok(['done', 'no-records'].includes(await result.getAttribute('data-state')), name);
  const dxfName = readdirSync(native.directory).find((file) => file.endsWith('.dxf'));
  const dxf = await fetchLink(result.locator('a[download][data-output="dxf"]'));
  assert.equal(dxf.name, dxfName, `${name}: the drawing's name`);
  assert.ok(sameBytes(join(native.directory, dxfName), dxf.bytes), `${name}: the drawing`);
  const trace = await fetchLink(result.locator('a[download][data-output="trace"]'));
  assert.equal(trace.name, 'Dbg.txt');
  assert.ok(sameBytes(native.trace, trace.bytes), `${name}: the trace log`);
  const console = await fetchLink(result.locator('a[download][data-output="console"]'));
  assert.equal(console.name, listingName(dxfName), `${name}: the console listing's name`);
  assert.ok(native.stdout.equals(console.bytes), `${name}: the console listing`);
  return native;
}

// The entity counts the page shows, as "KIND LAYER COUNT" lines, sorted.
export async function shownCounts(page, name) {
  // A long table is made when its fold is opened, a slice of rows per frame; a drawing without
  // entities has none.
  const folds = await card(page, name).locator('details.all-layers').evaluateAll((all) => all.map((fold) => {
    fold.open = true;
    return fold;
  }));
  if (folds.length > 0 || (await card(page, name).locator('table.counts').count()) > 0) {
    await card(page, name).locator('table.counts[data-complete="true"]').waitFor({ state: 'attached' });
  }
  return card(page, name).locator('table.counts tr[data-layer]').evaluateAll((rows) =>
    rows.flatMap((row) => [...row.querySelectorAll('td[data-kind]')]
      .filter((cell) => cell.dataset.count !== '0')
      .map((cell) => `${cell.dataset.kind} ${row.dataset.layer} ${cell.dataset.count}`)).sort());
}

// The view's waits and fingerprint live in the harness, beside the page's other waits.
export { canvasPicture, waitForView };

// Clicks "Download all (zip)" and takes the zip the browser downloads; a zip that fails says why.
export async function downloadZip(page) {
  const failed = page.waitForFunction(() => document.getElementById('zip-status').dataset.state === 'failed', null,
    { timeout: 0, polling: 100 }).then(async () => {
    throw new Error(`the zip failed: ${await page.locator('#zip-status').innerText()}`);
  });
  failed.catch(() => {});
  const [event] = await Promise.all([
    Promise.race([page.waitForEvent('download'), failed]),
    page.locator('#all').dispatchEvent('click'),
  ]);
  const path = await event.path();
  assert.equal(await page.locator('#zip-status').getAttribute('data-state'), 'done');
  return { name: event.suggestedFilename(), path, bytes: readFileSync(path) };
}

export function exampleModels() {
  return readdirSync(join(root, 'examples')).filter((f) => f.endsWith('.mdl')).map((f) => join(root, 'examples', f));
}

export function workload(kind, size) {
  const path = join(work, `${kind}-${size}.mdl`);
  execFileSync(join(build, 'bench/make_workload'), [kind, size, '1', path]);
  return path;
}

// The entities of a DXF drawing by kind and layer ("KIND LAYER COUNT" lines, sorted), with the
// faces' triangles (a face whose fourth corner is its first is one) and their bounding box.
export function drawingFacts(path) {
  const text = readFileSync(path);
  const counts = new Map();
  let triangles = 0;
  const min = [Infinity, Infinity, Infinity];
  const max = [-Infinity, -Infinity, -Infinity];
  let kind = null;
  let layer = null;
  let corners = [];
  const close = () => {
    if (kind === 'LINE' || kind === '3DFACE' || kind === 'POLYLINE') {
      const key = `${kind} ${layer}`;
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
    if (kind === '3DFACE') {
      const same = [0, 1, 2].every((axis) => corners[3][axis] === corners[0][axis]);
      triangles += same ? 1 : 2;
      for (const corner of corners) {
        for (let axis = 0; axis < 3; ++axis) {
          min[axis] = Math.min(min[axis], corner[axis]);
          max[axis] = Math.max(max[axis], corner[axis]);
        }
      }
    }
  };
  // Group code and value lines in turn, read straight from the bytes (the drawings run to
  // hundreds of MiB).
  let at = 0;
  const line = () => {
    const end = text.indexOf(10, at);
    const stop = end < 0 ? text.length : end;
    const value = text.toString('latin1', at, stop > at && text[stop - 1] === 13 ? stop - 1 : stop).trim();
    at = stop + 1;
    return value;
  };
  while (at < text.length) {
    const code = Number(line());
    const value = line();
    if (code === 0) {
      close();
      kind = value;
      layer = null;
      corners = [[0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]];
    } else if (code === 8) {
      layer = value;
    } else if (kind === '3DFACE' && code >= 10 && code <= 33) {
      corners[code % 10][Math.floor(code / 10) - 1] = Number(value);
    }
  }
  close();
  return { counts: [...counts].map(([key, count]) => `${key} ${count}`).sort(), triangles, min, max };
}

// The meshes the command line writes for `models` with their drawings (--format dxf,glb,obj,stl),
// by model name: each mesh file's name and bytes.
export function nativeMeshes(models) {
  const directory = mkdtempSync(join(tmpdir(), 'quelmor-meshes-'));
  scratch.push(directory);
  for (const model of models) copyFileSync(model, join(directory, basename(model)));
  execFileSync(binary, ['--format', 'dxf,glb,obj,stl', '-q', '-o', 'out', ...models.map((model) => basename(model))],
    { cwd: directory, stdio: 'ignore' });
  const files = readdirSync(join(directory, 'out'));
  return new Map(models.map((model) => {
    const stem = basename(model).replace(/\..*$/, '');
    const meshes = files.filter((file) => file.startsWith(`${stem}.`) && !file.endsWith('.dxf')).sort();
    return [basename(model), new Map(meshes.map((file) => [file, readFileSync(join(directory, 'out', file))]))];
  }));
}
