// Large models in the page: progress, the worker's bounded memory and exact counts for 16 MiB
// models of each workload; zips of hundreds of MiB of outputs, in a private and a normal window,
// with the page's storage emptied by Clear list.
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { test } from 'node:test';
import { unzipSync } from 'fflate';
import {
  convertNatively, launch, openPage, openPageInProfile, sameBytes, waitForResults, waitUntil, workerMemory,
} from './harness.mjs';
import { binary, closeLast, newPage, scratch, session, track } from './session.mjs';
import {
  canvasPicture, checkDownloads, downloadZip, drawingFacts, exampleModels, listingName, nativeMeshes, shownCounts, waitForView,
  workload,
} from './checks.mjs';

// A model's outputs: its drawing, trace log and console listing (its meshes are made only when
// asked for).
const kOutputs = 3;
// And its meshes, once made: its GLB, OBJ, MTL and STL.
const kMeshFiles = 4;

// Converts one model in a page of its own, watching the progress shown and the memory of the
// converter's worker from before the conversion starts until it ends.
async function convertWatched(model) {
  const { page, context } = await newPage();
  await page.waitForFunction(() => document.body.dataset.converter === 'ready');
  await page.evaluate(() => {
    window.progressSeen = [];
    new MutationObserver(() => {
      const card = document.querySelector('[data-model]');
      if (card?.dataset.scanned) window.progressSeen.push({ scanned: Number(card.dataset.scanned), state: card.dataset.state });
    }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['data-scanned'] });
  });
  const memory = await workerMemory(context, page);
  await memory.watching();
  await page.setInputFiles('#files', [model]);
  // Until the conversion ends; the drawing's reading back for the view comes after it.
  await page.waitForFunction(() => document.querySelector('[data-model]')?.dataset.milliseconds);
  const { peak, samples } = await memory.stop();
  await waitForResults(page, [basename(model)]);
  return { page, peak, samples, progress: await page.evaluate(() => window.progressSeen) };
}

for (const kind of ['dense', 'mixed', 'garbage']) {
  test(`a 16 MiB ${kind} model: progress advances, the worker's memory stays bounded, the downloads equal the native ones`, async () => {
    const model = workload(kind, '16M');
    const { page, peak, samples, progress } = await convertWatched(model);
    // The worker tells the bytes it has read at most every 50 ms, so how many times the card
    // shows them depends on the machine's speed: once at the least for a model of this size (the
    // tests of Cancel wait on that first showing). What holds however fast the machine: each
    // showing comes while the model converts, of some bytes and no more than the file has, and
    // none goes back.
    const size = statSync(model).size;
    assert.ok(progress.length >= 1, 'progress shown while converting');
    for (const [i, { scanned, state }] of progress.entries()) {
      assert.equal(state, 'converting', `progress shown ${i + 1} of ${progress.length} while converting`);
      assert.ok(scanned > 0 && scanned <= size, `progress of ${scanned} bytes read of ${size}`);
      if (i > 0) assert.ok(scanned >= progress[i - 1].scanned, 'progress never goes back');
    }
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
    // The counts come from the converter, exact however large the drawing (66 to 121 MiB here).
    const dxfPath = join(native.directory, basename(model).replace(/\.mdl$/, '.dxf'));
    assert.deepEqual(await shownCounts(page, basename(model)), drawingFacts(dxfPath).counts, 'entity counts');
    await waitForView(page, basename(model));
    if (kind !== 'garbage') assert.ok((await canvasPicture(page)).drawn > 1000, 'the view shows the drawing');
    assert.match(await page.locator('#view-note').innerText(), new RegExp(`^Showing ${basename(model)}`));
  });
}

// Checks each output of each model in a downloaded zip against the native converter's files,
// the meshes too where they were chosen.
function checkZip(zipPath, models, meshes) {
  const zip = unzipSync(new Uint8Array(readFileSync(zipPath)));
  assert.equal(Object.keys(zip).length, (meshes ? 3 + kMeshFiles : 3) * models.length, 'entries in the zip');
  if (meshes) {
    for (const [name, native] of nativeMeshes(models)) {
      for (const [file, bytes] of native) assert.ok(bytes.equals(Buffer.from(zip[`${name}/${file}`])), `zip: ${name}/${file}`);
    }
  }
  for (const model of models) {
    const native = convertNatively(binary, model);
    scratch.push(native.directory);
    const name = basename(model);
    const dxfName = readdirSync(native.directory).find((file) => file.endsWith('.dxf'));
    assert.ok(sameBytes(join(native.directory, dxfName), Buffer.from(zip[`${name}/${dxfName}`])), `zip: ${name} drawing`);
    assert.ok(sameBytes(native.trace, Buffer.from(zip[`${name}/Dbg.txt`])), `zip: ${name} trace`);
    assert.ok(native.stdout.equals(Buffer.from(zip[`${name}/${listingName(dxfName)}`])), `zip: ${name} console`);
    rmSync(native.directory, { recursive: true, force: true });
  }
}

// The files of the page's storage (its folders of outputs, below the storage's root): their
// paths, or null where the page keeps its outputs as Blobs.
async function storedFiles(page) {
  return page.evaluate(async () => {
    const paths = [];
    const walk = async (folder, path) => {
      for await (const [name, handle] of folder.entries()) {
        if (handle.kind === 'directory') await walk(handle, `${path}${name}/`);
        else paths.push(`${path}${name}`);
      }
    };
    await walk(await navigator.storage.getDirectory(), '');
    return paths.sort();
  });
}

// Several hundred MiB of outputs: two 16 MiB models (about 280 MiB), and one of 64 MiB (about
// 500 MiB) with the examples, in a private window (a context kept off the disk, where the
// browser's store for Blobs holds less than that) and in a normal one (a profile on the disk).
// The page keeps 256 MiB of outputs as Blobs and the rest in files of its storage, a folder per
// model, which the zip reads back piece by piece; Clear list removes them all.
const zipCases = [
  { window: 'private', what: 'two 16 MiB models', models: () => [workload('mixed', '16M'), workload('dense', '16M')] },
  { window: 'normal', what: 'a 64 MiB model and the examples', models: () => [workload('dense', '64M'), ...exampleModels()] },
  { window: 'private', what: 'a 64 MiB model and the examples', models: () => [workload('dense', '64M'), ...exampleModels()] },
  { window: 'normal', what: 'two 16 MiB models', models: () => [workload('mixed', '16M'), workload('dense', '16M')] },
  // The meshes made for the zip, one model after another, past the budget into the page's storage
  // too.
  {
    window: 'private', what: 'two 16 MiB models with their meshes', models: () => [workload('mixed', '16M'), workload('dense', '16M')],
    meshes: true,
  },
];

for (const { window, what, models: modelsOf, meshes = false } of zipCases) {
  test(`the zip of ${what} in a ${window} window, made on the click, holds every output byte for byte; Clear list lets every output go`, async () => {
    const models = modelsOf();
    await closeLast();
    // A browser of its own either way, so that nothing of the tests before counts in its stores.
    let own = null;
    let opened;
    if (window === 'normal') {
      const profile = mkdtempSync(join(tmpdir(), 'quelmor-profile-'));
      scratch.push(profile);
      opened = await openPageInProfile(profile, session.origin);
    } else {
      own = await launch();
      opened = await openPage(own, session.origin);
    }
    track(opened);
    try {
      const { page, problems } = opened;
      await page.setInputFiles('#files', models);
      await waitForResults(page, models.map((m) => basename(m)));
      // The outputs past the budget are in the page's storage: a file for each output (the
      // drawing, the trace log and the console listing) of each model whose outputs went past
      // it, in a folder of its own.
      const stored = await storedFiles(page);
      assert.ok(stored.length > 0 && stored.length % kOutputs === 0, stored.join('\n'));
      assert.equal(new Set(stored.map((path) => path.split('/').slice(0, 2).join('/'))).size, stored.length / kOutputs);
      // Nothing is zipped before the click.
      assert.equal(await page.locator('#zip').getAttribute('href'), null);
      if (meshes) for (const box of await page.locator('#zip-meshes input').all()) await box.check();
      // Every text of the zip's status line, as the page shows it.
      await page.locator('#zip-status').evaluate((node) => {
        window.zipTold = [];
        new MutationObserver(() => window.zipTold.push(node.textContent))
          .observe(node, { childList: true, characterData: true, subtree: true });
      });
      const zip = await downloadZip(page);
      // The meshes made for the zip (the second model's after the first's outputs would have
      // been zipped) come before its first percentage, which then only goes forward.
      const told = await page.evaluate(() => window.zipTold);
      const percentages = told.map((text) => /: (\d+) %$/.exec(text)?.[1]).filter(Boolean).map(Number);
      const firstPercentage = told.findIndex((text) => / %$/.test(text));
      assert.ok(percentages.length > 0 && firstPercentage >= 0, told.join('\n'));
      assert.deepEqual(percentages, [...percentages].sort((a, b) => a - b), told.join('\n'));
      const meshesTold = told.map((text, at) => (/the meshes of/.test(text) ? at : -1)).filter((at) => at >= 0);
      assert.equal(meshesTold.length, meshes ? models.length : 0, told.join('\n'));
      assert.ok(meshesTold.every((at) => at < firstPercentage), told.join('\n'));
      checkZip(zip.path, models, meshes);
      rmSync(zip.path, { force: true });
      // Past the budget, the meshes went to the page's storage too, a folder of their own.
      if (meshes) assert.ok((await storedFiles(page)).some((path) => /\/meshes-\d+\/glb$/.test(path)), 'meshes in the storage');
      // The files' own links still work after the zip (and the zip's own link is one more).
      const links = await page.locator('a[download][data-output]').evaluateAll((all) => all.map((a) => a.href));
      assert.equal(links.length, (meshes ? kOutputs + kMeshFiles : kOutputs) * models.length + 1);
      await checkDownloads(page, models.at(-1), { click: false });

      await page.getByRole('button', { name: 'Clear list' }).click();
      assert.equal(await page.locator('[data-model]').count(), 0);
      assert.equal(await page.locator('#list tbody tr').count(), 0);
      assert.equal(await page.locator('#view').getAttribute('data-state'), 'empty');
      // Every output's address is revoked: fetching any of them fails; and its file is gone
      // (the page's own folder stays, empty).
      const fetched = await page.evaluate(async (urls) => Promise.all(urls.map((url) =>
        fetch(url).then(() => 'read', () => 'gone'))), links);
      assert.deepEqual([...new Set(fetched)], ['gone']);
      await waitUntil(page, async () => {
        let files = 0;
        for await (const folder of (await navigator.storage.getDirectory()).values()) {
          for await (const entry of folder.values()) files += entry ? 1 : 0;
        }
        return files === 0;
      });
      // The browser logs each failed fetch: those, and only those, are expected here.
      const notFound = problems.filter((problem) => /ERR_FILE_NOT_FOUND/.test(problem));
      assert.equal(notFound.length, links.length);
      problems.splice(0, problems.length, ...problems.filter((problem) => !notFound.includes(problem)));
    } finally {
      await closeLast();
      await own?.close();
    }
  });
}
