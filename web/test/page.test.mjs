// The page as people use it, at a desk (1366×768) and on a phone (390×844, touch), in both
// themes: the view's zoom, projections, lines on faces, legend, axes and ground; the toolbar's
// keys and its controls disabled while nothing is shown; tap targets, unbroken words and the
// one-row toolbar on a phone; and axe-core finding no serious or critical violation.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import {
  canvasPicture, launch, openPage, serve, waitForPictureChange, waitForResults, waitForView, waitUntil,
} from './harness.mjs';

const build = resolve(process.env.QUELMOR_BUILD ?? 'build');
const root = resolve(new URL('../..', import.meta.url).pathname);
const work = mkdtempSync(join(tmpdir(), 'quelmor-page-'));
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

export const kDesk = { viewport: { width: 1366, height: 768 } };
export const kPhone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true };

let server;
let origin;
let browser;
const opened = [];

before(async () => {
  ({ server, origin } = await serve(join(root, 'web/dist')));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(work, { recursive: true, force: true });
  for (const { foreign, problems } of opened) {
    assert.deepEqual(foreign, [], 'requests that left the origin');
    assert.deepEqual(problems, [], 'errors on the page');
  }
});

// A page in a context of its own (the one before closed), with these models converted and the
// last one shown.
async function pageWith(options, models = [], path = '/') {
  await opened.at(-1)?.context.close();
  const one = await openPage(browser, origin, options, path);
  opened.push(one);
  const { page } = one;
  if (models.length > 0) {
    await page.setInputFiles('#files', models);
    const names = models.map((model) => model.split('/').at(-1));
    await waitForResults(page, names);
    await waitForView(page, names.at(-1));
  }
  return page;
}

const example = (name) => join(root, 'examples', `${name}.mdl`);
const tool = (page, name) => page.getByRole('toolbar', { name: 'View tools' }).getByRole('button', { name, exact: true });

// A model of 289 layers (more than the legend lists at once).
function manyLayers() {
  const path = join(work, 'dense-256K.mdl');
  execFileSync(join(build, 'bench/make_workload'), ['dense', '256K', '1', path]);
  return path;
}

// The canvas's pixels, kept in the page under `name`; with the box of the pixels that differ
// from the ground (its first pixel's colour).
async function keep(page, name) {
  return page.evaluate((key) => {
    const source = document.getElementById('view');
    const copy = document.createElement('canvas');
    copy.width = source.width;
    copy.height = source.height;
    const context = copy.getContext('2d');
    context.drawImage(source, 0, 0);
    const { data, width, height } = context.getImageData(0, 0, copy.width, copy.height);
    window.kept = { ...window.kept, [key]: data };
    let drawn = 0;
    const box = { left: width, right: -1, top: height, bottom: -1 };
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const i = (y * width + x) * 4;
        if (data[i] === data[0] && data[i + 1] === data[1] && data[i + 2] === data[2]) continue;
        ++drawn;
        box.left = Math.min(box.left, x);
        box.right = Math.max(box.right, x);
        box.top = Math.min(box.top, y);
        box.bottom = Math.max(box.bottom, y);
      }
    }
    return { drawn, box, ground: [data[0], data[1], data[2]] };
  }, name);
}

// The pixels that differ between two kept pictures, and how many of those are grey in `b`.
async function compare(page, a, b) {
  return page.evaluate(([first, second]) => {
    const p = window.kept[first];
    const q = window.kept[second];
    let changed = 0;
    let grey = 0;
    for (let i = 0; i < p.length; i += 4) {
      if (p[i] === q[i] && p[i + 1] === q[i + 1] && p[i + 2] === q[i + 2]) continue;
      ++changed;
      if (Math.max(q[i], q[i + 1], q[i + 2]) - Math.min(q[i], q[i + 1], q[i + 2]) <= 24) ++grey;
    }
    return { changed, grey };
  }, [a, b]);
}

test('+ and the wheel turned up bring the model nearer; - and the wheel turned down take it away', async () => {
  const page = await pageWith(kDesk, [example('cube')]);
  const canvas = page.locator('#view');
  const fitted = await canvasPicture(page);
  const box = await canvas.boundingBox();
  const cases = [
    { how: 'key +', act: () => page.keyboard.press('+'), nearer: true },
    { how: 'key -', act: () => page.keyboard.press('-'), nearer: false },
    { how: 'wheel up', act: () => page.mouse.wheel(0, -200), nearer: true },
    { how: 'wheel down', act: () => page.mouse.wheel(0, 200), nearer: false },
  ];
  for (const { how, act, nearer } of cases) {
    await canvas.focus();
    await page.keyboard.press('f');
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await act();
    // The picture follows the event, which may be handled after the call returns.
    await waitForPictureChange(page, fitted.hash);
    const moved = await canvasPicture(page);
    assert.equal(moved.drawn > fitted.drawn, nearer, `${how}: ${fitted.drawn} pixels drawn, then ${moved.drawn}`);
  }
});

test('Top, Front and Side are orthographic, Iso in perspective; the toggle changes either', async () => {
  const page = await pageWith(kDesk, [example('cube')]);
  const perspective = tool(page, 'Perspective');
  for (const [preset, pressed] of [['Top', 'false'], ['Front', 'false'], ['Side', 'false'], ['Iso', 'true']]) {
    await tool(page, preset).click();
    assert.equal(await perspective.getAttribute('aria-pressed'), pressed, preset);
  }
  // In wireframe, seen from the front, the cube's back square lies on its front one only in the
  // orthographic projection; in perspective it is a smaller square inside.
  await tool(page, 'Wireframe').click();
  await tool(page, 'Front').click();
  const orthographic = await keep(page, 'orthographic');
  await perspective.click();
  assert.equal(await perspective.getAttribute('aria-pressed'), 'true');
  const inPerspective = await keep(page, 'perspective');
  assert.ok(inPerspective.drawn > orthographic.drawn * 1.3,
    `drawn: ${orthographic.drawn} orthographic, ${inPerspective.drawn} in perspective`);
  await perspective.click();
  assert.equal(await perspective.getAttribute('aria-pressed'), 'false');
});

test('edges that lie on faces are drawn over them, whole, in each orthographic view', async () => {
  const page = await pageWith(kDesk, [example('cube')]);
  for (const preset of ['Top', 'Front', 'Side']) {
    await tool(page, preset).click();
    const withEdges = await keep(page, `${preset} edges`);
    await tool(page, 'Edges').click();
    await keep(page, `${preset} faces`);
    await tool(page, 'Edges').click();
    const { changed } = await compare(page, `${preset} faces`, `${preset} edges`);
    // The face seen is a square: its four edges run along the box of the drawn pixels.
    const { left, right, top, bottom } = withEdges.box;
    const perimeter = 2 * (right - left + bottom - top);
    assert.ok(changed >= 0.9 * perimeter, `${preset}: ${changed} pixels of edges for a perimeter of ${perimeter}`);
  }
});

for (const scheme of ['light', 'dark']) {
  test(`${scheme} theme: the view's ground stands out from the page's, and the axes are grey, not a layer's colour`, async () => {
    const page = await pageWith({ ...kDesk, colorScheme: scheme }, [example('layers')]);
    const before = await keep(page, 'plain');
    const page_ground = await page.evaluate(() => getComputedStyle(document.body).backgroundColor.match(/\d+/g).map(Number));
    const luminance = (rgb) => rgb.map((v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    }).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
    const [a, b] = [luminance(before.ground), luminance(page_ground)];
    const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    assert.ok(ratio >= 1.4, `the view's ground ${before.ground} against the page's ${page_ground}: ${ratio.toFixed(2)}`);
    await tool(page, 'Axes').click();
    await keep(page, 'axes');
    const { changed, grey } = await compare(page, 'plain', 'axes');
    assert.ok(changed > 200, `the axes drew ${changed} pixels`);
    assert.ok(grey >= 0.9 * changed, `${grey} of the axes' ${changed} pixels are grey`);
  });
}

test('the legend: a named group, All and None, a filter past a few layers, a fold; beside the view at a desk', async () => {
  const model = manyLayers();
  const page = await pageWith(kDesk, [model]);
  const group = page.getByRole('group', { name: 'Layers shown in the view' });
  const boxes = group.getByRole('checkbox');
  assert.equal(await boxes.count(), 200);
  const layers = Number((await page.locator('#layers summary').innerText()).match(/^Layers \((\d+)\)$/)[1]);
  assert.ok(layers > 200, `${layers} layers`);
  assert.match(await group.innerText(), new RegExp(`and ${layers - 200} more layers`));
  const all = await keep(page, 'all');

  // None hides every layer; All shows them again.
  await page.getByRole('button', { name: 'Hide all', exact: true }).click();
  assert.equal((await canvasPicture(page)).drawn, 0);
  assert.equal(await group.locator('input:checked').count(), 0);
  assert.match(await page.locator('#layers summary').innerText(), new RegExp(`\\(0 of ${layers} shown\\)`));
  await page.getByRole('button', { name: 'Show all', exact: true }).click();
  assert.equal((await keep(page, 'again')).drawn, all.drawn);
  assert.equal((await compare(page, 'all', 'again')).changed, 0);

  // The filter lists the matching layers, from all of them; None then hides those only.
  const filter = page.getByRole('searchbox', { name: 'Filter the layers by name' });
  const term = (await boxes.nth(2).getAttribute('data-layer')).slice(0, 2);
  await filter.fill(term);
  const listed = await boxes.evaluateAll((inputs) => inputs.map((input) => input.dataset.layer));
  assert.ok(listed.length > 1 && listed.every((name) => name.includes(term)), `${term}: ${listed.join(' ')}`);
  await page.getByRole('button', { name: 'Hide matching', exact: true }).click();
  assert.match(await page.locator('#layers summary').innerText(), new RegExp(`\\(${layers - listed.length} of ${layers} shown\\)`));
  await filter.fill('no such layer');
  assert.equal(await boxes.count(), 0);
  assert.match(await group.innerText(), /No layer matches/);

  // The fold, and the place: to the right of the view.
  await page.locator('#layers summary').click();
  assert.ok(await group.isHidden());
  await page.locator('#layers summary').click();
  assert.ok(await group.isVisible());
  const view = await page.locator('#view').boundingBox();
  const legend = await page.locator('#layers').boundingBox();
  assert.ok(legend.x >= view.x + view.width, 'the legend is beside the view');
});

test('the toolbar is one Tab stop that the arrow keys, Home and End move along', async () => {
  const page = await pageWith(kDesk, [example('cube')]);
  const focused = () => page.evaluate(() => document.activeElement?.textContent);
  await page.locator('#view').focus();
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'Fit');
  const moves = [['ArrowRight', 'Edges'], ['ArrowRight', 'Wireframe'], ['End', 'STL'], ['ArrowRight', 'Fit'],
    ['ArrowLeft', 'STL'], ['Home', 'Fit'], ['ArrowDown', 'Edges'], ['ArrowUp', 'Fit']];
  for (const [key, name] of moves) {
    await page.keyboard.press(key);
    assert.equal(await focused(), name, key);
  }
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'view', 'Tab leaves the toolbar');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'Edges', 'the toolbar keeps its place');
  assert.equal(await page.locator('#view-tools button[tabindex="0"]').count(), 1);
});

test('with nothing shown the view\'s tools are disabled and say why; a drawing enables them', async () => {
  const page = await pageWith(kDesk);
  const buttons = page.locator('#view-tools button');
  const states = () => buttons.evaluateAll((all) => all.map((b) => [b.textContent, b.getAttribute('aria-disabled'), b.title]));
  for (const [name, disabled, title] of await states()) {
    assert.equal(disabled, 'true', name);
    assert.match(title, /choose a model file first/, name);
  }
  // A click on one does nothing.
  await tool(page, 'Edges').dispatchEvent('click');
  assert.equal(await tool(page, 'Edges').getAttribute('aria-pressed'), 'true');
  await page.setInputFiles('#files', [example('cube')]);
  await waitForResults(page, ['cube.mdl']);
  await waitForView(page, 'cube.mdl');
  for (const [name, disabled, title] of await states()) {
    assert.equal(disabled, 'false', name);
    assert.doesNotMatch(title, /choose a model file/, name);
  }
  assert.equal(await page.locator('#view').getAttribute('aria-label'), '3D view of cube.mdl');
});

// Each visible word that the layout broke over two lines.
async function brokenWords(page) {
  return page.evaluate(() => {
    const broken = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const element = node.parentElement;
      if (!element || element.closest('[hidden], .visually-hidden, pre') || element.getClientRects().length === 0) continue;
      for (const match of node.textContent.matchAll(/\S+/g)) {
        const range = document.createRange();
        range.setStart(node, match.index);
        range.setEnd(node, match.index + match[0].length);
        const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
        if (tops.size > 1) broken.push(`${element.tagName.toLowerCase()}: ${match[0]}`);
      }
    }
    return broken;
  });
}

// The controls smaller than 44×44 CSS pixels: buttons, checkboxes with their labels, fields,
// folds and the file button.
async function smallTargets(page) {
  return page.evaluate(() => {
    const small = [];
    const targets = document.querySelectorAll('button, input, select, summary, label[for="files"], a.button, .list a');
    for (const element of targets) {
      if (element.closest('[hidden]') || element.getClientRects().length === 0 || element.id === 'files') continue;
      const target = element.type === 'checkbox' ? element.closest('label') ?? element : element;
      const { width, height } = target.getBoundingClientRect();
      if (width < 44 || height < 44) small.push(`${target.tagName.toLowerCase()} "${target.textContent.trim().slice(0, 20)}" ${width.toFixed(0)}×${height.toFixed(0)}`);
    }
    return small;
  });
}

test('on a phone: 44 px targets, no word broken, the toolbar one row that scrolls, the legend below the view, no drop hint', async () => {
  const page = await pageWith(kPhone, [example('fan'), example('layers')]);
  assert.deepEqual(await smallTargets(page), []);
  assert.deepEqual(await brokenWords(page), []);
  const tops = await page.locator('#view-tools button:visible').evaluateAll((all) => [...new Set(all.map((b) => b.offsetTop))]);
  assert.equal(tops.length, 1, 'one row');
  assert.ok(await page.locator('#view-tools').evaluate((bar) => bar.scrollWidth > bar.clientWidth), 'it scrolls');
  const view = await page.locator('#view').boundingBox();
  const legend = await page.locator('#layers').boundingBox();
  assert.ok(legend.y >= view.y + view.height, 'the legend is below the view');
  assert.ok(await page.locator('.drop-hint').isHidden());
});

test('at a desk: no word broken, and the drop hint offered', async () => {
  const page = await pageWith(kDesk, [example('fan'), example('layers')]);
  assert.deepEqual(await brokenWords(page), []);
  assert.ok(await page.locator('.drop-hint').isVisible());
});

const axeCases = [
  { what: 'at a desk, light', options: { ...kDesk, colorScheme: 'light' } },
  { what: 'at a desk, dark', options: { ...kDesk, colorScheme: 'dark' } },
  { what: 'on a phone', options: kPhone },
];
for (const { what, options } of axeCases) {
  test(`axe-core finds no serious or critical violation ${what}, before and after a conversion`, async () => {
    const page = await pageWith(options);
    // Evaluated through the debugging protocol, which the page's content security policy does
    // not govern.
    await page.evaluate(axeSource);
    const violations = () => page.evaluate(async () => {
      const { violations: found } = await window.axe.run(document, { resultTypes: ['violations'] });
      return found.filter((v) => ['serious', 'critical'].includes(v.impact))
        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    });
    assert.deepEqual(await violations(), [], 'an empty page');
    await page.setInputFiles('#files', [example('layers'), example('fan')]);
    await waitForResults(page, ['layers.mdl', 'fan.mdl']);
    await waitForView(page, 'fan.mdl');
    assert.deepEqual(await violations(), [], 'two files converted');
  });
}

// Waits until the page's storage (its folders of outputs) holds files while the model converts
// (`some`), or holds none (`none`).
async function waitForStorage(page, wanted) {
  await waitUntil(page, async (want) => {
    // A folder that the page removes while it is walked holds no file.
    const walk = async (folder) => {
      let files = 0;
      try {
        for await (const entry of folder.values()) files += entry.kind === 'file' ? 1 : await walk(entry);
      } catch (error) {
        if (error.name !== 'NotFoundError') throw error;
        return 0;
      }
      return files;
    };
    const files = await walk(await navigator.storage.getDirectory());
    if (want === 'none') return files === 0;
    return files > 0 && document.querySelector('article.model').dataset.state === 'converting';
  }, wanted);
}

const stopCases = [
  { how: 'the card\'s Cancel', stop: (page) => page.locator('article.model').getByRole('button', { name: /^Cancel/ }).click() },
  { how: 'Cancel all', stop: (page) => page.getByRole('button', { name: 'Cancel all' }).click() },
  { how: 'Clear list', stop: (page) => page.getByRole('button', { name: 'Clear list' }).click() },
];
for (const { how, stop } of stopCases) {
  test(`${how} while the outputs are being written to the page's storage leaves none of them there`, async () => {
    const model = join(work, 'garbage-16M.mdl');
    execFileSync(join(build, 'bench/make_workload'), ['garbage', '16M', '1', model]);
    // No output is kept in memory: every byte goes to the storage.
    const page = await pageWith(kDesk, [], '/?memory-budget=0');
    await page.setInputFiles('#files', [model]);
    await waitForStorage(page, 'some');
    await stop(page);
    await waitForStorage(page, 'none');
  });
}

// Whether the element is wholly on the first screen (the page not scrolled).
async function onFirstScreen(page, selector) {
  return page.locator(selector).evaluate((node) => {
    const { top, bottom, width } = node.getBoundingClientRect();
    return width > 0 && top >= 0 && bottom <= window.innerHeight && window.scrollY === 0;
  });
}

for (const [where, options] of [['at a desk', kDesk], ['on a phone', kPhone]]) {
  test(`${where}, the status strip is on the first screen: the bar while a file converts, then its drawing ready or the failure`, async () => {
    const model = join(work, 'garbage-16M.mdl');
    execFileSync(join(build, 'bench/make_workload'), ['garbage', '16M', '1', model]);
    const page = await pageWith(options);
    await page.setInputFiles('#files', [model]);
    const bar = page.getByRole('progressbar', { name: 'Bytes of the model read' });
    await page.waitForFunction(() => Number(document.querySelector('#status progress').value) > 0);
    assert.ok(await onFirstScreen(page, '#status'), 'the strip, while converting');
    assert.ok(await bar.isVisible());
    assert.match(await bar.getAttribute('aria-valuetext'), /^[\d.]+ (bytes|KiB|MiB) of 16\.0 MiB read$/);
    assert.match(await page.locator('#status .status-file').innerText(), /^Converting garbage-16M\.mdl: /);
    await waitForResults(page, ['garbage-16M.mdl']);
    assert.ok(await bar.isHidden());
    assert.ok(await onFirstScreen(page, '#status'), 'the strip, once done');
    assert.match(await page.locator('#status .status-outcome').innerText(), /^garbage-16M\.dxf ready\./);
    const strip = page.getByRole('link', { name: 'Download garbage-16M.dxf', exact: true });
    assert.equal(await strip.getAttribute('href'),
      await page.locator('article.model a[data-output="dxf"]').getAttribute('href'), 'the card\'s drawing');
    assert.equal(await page.locator('#status .status-summary').innerText(), '1 file: 1 done.');
  });
}

test('a failure shows in the status strip with its reason', async () => {
  const page = await pageWith(kDesk);
  await page.context().route('**/quelmor.wasm', (route) => route.fulfill({ status: 200, contentType: 'application/wasm', body: 'not wasm' }));
  await page.reload();
  await page.setInputFiles('#files', [example('fan')]);
  await waitForResults(page, ['fan.mdl']);
  assert.match(await page.locator('#status .status-outcome').innerText(), /^fan\.mdl failed: \S/);
  assert.equal(await page.locator('#status .status-summary').innerText(), '1 file: 1 failed.');
  // The broken WebAssembly file makes the browser log errors: those, and only those, are expected.
  const { problems } = opened.at(-1);
  problems.splice(0, problems.length, ...problems.filter((problem) => !/WebAssembly|wasm|magic/i.test(problem)));
});

test('counts grouped by the locale, in a table with a caption and header cells; the time is the wait from choosing', async () => {
  const page = await pageWith(kDesk, [example('layers'), manyLayers()]);
  const table = page.locator('article[data-model="layers.mdl"] table.counts');
  assert.equal(await table.locator('caption').innerText(), 'Entities of layers.mdl by layer and kind');
  assert.ok(await table.locator('thead th[scope="col"]').count() >= 2);
  assert.equal(await table.locator('tbody tr').count(), await table.locator('tbody th[scope="row"]').count());
  // The many-layer drawing's totals run into the thousands.
  const totals = await page.locator('article[data-model="dense-256K.mdl"] .totals').innerText();
  assert.match(totals, /\d,\d{3}/, totals);
  for (const name of ['layers.mdl', 'dense-256K.mdl']) {
    const { waited, converted } = await page.locator(`article[data-model="${name}"]`).evaluate((card) => ({
      waited: Number(card.dataset.waitedMilliseconds), converted: Number(card.dataset.pageMilliseconds),
    }));
    assert.ok(waited >= converted, `${name}: waited ${waited} ms, converted in ${converted} ms`);
    const shown = await page.locator(`#list tr[data-file="${name}"] td.time`).innerText();
    assert.match(shown, /^[\d,.]+ (ms|s)$/, name);
  }
});

test('the storage the list holds is shown with the control that frees it; leaving asks first while results exist', async () => {
  const page = await pageWith(kDesk);
  const asked = [];
  let answered;
  const firstAsked = new Promise((resolve) => {
    answered = resolve;
  });
  page.on('dialog', async (dialog) => {
    asked.push(dialog.type());
    await dialog.dismiss();
    answered();
  });
  await page.setInputFiles('#files', [example('layers')]);
  await waitForResults(page, ['layers.mdl']);
  assert.match(await page.locator('#storage').innerText(), /^The list's outputs take [\d.]+ (bytes|KiB), in memory\.$/);
  const clear = page.getByRole('button', { name: /^Clear list \(frees [\d.]+ (bytes|KiB)\)$/ });
  assert.ok(await clear.isVisible());
  // A dialog before unloading needs the person to have used the page.
  await page.locator('h1').click();
  await page.close({ runBeforeUnload: true });
  await firstAsked;
  assert.deepEqual(asked, ['beforeunload']);
  assert.ok(!page.isClosed(), 'the page stays');
  await clear.click();
  assert.ok(await page.locator('#storage').isHidden());
  const closed = page.waitForEvent('close');
  await page.close({ runBeforeUnload: true });
  await closed;
  assert.deepEqual(asked, ['beforeunload'], 'nothing is asked with nothing to lose');
});
