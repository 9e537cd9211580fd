// The page on a phone and at a desk: tap targets, unbroken words, the one-row toolbar, the
// legend's place and the drop hint; and axe-core finding no serious or critical violation.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';
import { waitForResults, waitForView } from './harness.mjs';
import { example, kDesk, kPhone, pageWith } from './places.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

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
  // The OBJ's links under the view keep the page within the phone's width, no word broken.
  await page.locator('#view-tools [data-export="obj"]').dispatchEvent('click');
  await page.locator('#export-files a[data-output="mtl"]').waitFor();
  assert.deepEqual(await brokenWords(page), []);
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 'no sideways scroll');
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
