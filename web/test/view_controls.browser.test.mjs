// The view as people use it: its zoom, projections, lines on faces, ground and axes in both
// themes, the legend, and the toolbar's keys and its controls disabled while nothing is shown.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { canvasPicture, waitForPictureChange, waitForResults, waitForView } from './harness.mjs';
import { example, kDesk, manyLayers, pageWith, tool } from './places.mjs';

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
