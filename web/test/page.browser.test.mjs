// The page itself: its version and its notice when opened from a file, on a phone, its themes'
// contrast, and the harness seeing an uncaught error.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { waitForResults } from './harness.mjs';
import { newPage, root, session } from './session.mjs';
import { canvasPicture, waitForView } from './checks.mjs';

test('the page shows its version; opened from a file it says plainly that it must be served', async () => {
  const { page } = await newPage();
  // The version that CMake gave the page's build (cmake/version.cmake).
  const version = readFileSync(join(root, 'build-wasm', 'version.txt'), 'utf8').trim();
  assert.equal(await page.locator('#version').innerText(), version);
  assert.equal(await page.locator('#must-be-served').count(), 0, 'the notice is gone on a served page');
  const context = await session.browser.newContext();
  const local = await context.newPage();
  await local.goto(`file://${join(root, 'web/dist/index.html')}`);
  const notice = local.locator('#must-be-served');
  assert.ok(await notice.isVisible(), 'the notice shows on a page opened from a file');
  assert.match(await notice.innerText(), /must be served.*python3 -m http\.server/s);
  await context.close();
});

test('on a phone: one finger scrolls the page over the view, the hint speaks of touch, no sideways scroll from 360 px', async () => {
  const opened = await newPage({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const { page, context } = opened;
  await page.setInputFiles('#files', [join(root, 'examples/cube.mdl')]);
  await waitForResults(page, ['cube.mdl']);
  await waitForView(page, 'cube.mdl');
  assert.match(await page.locator('#view-hint').innerText(), /^Swipe to scroll the page; two fingers/);
  assert.ok(await page.getByRole('button', { name: 'Interact' }).isVisible());
  const before = await canvasPicture(page);
  const box = await page.locator('#view').boundingBox();
  const startScroll = await page.evaluate(() => window.scrollY);
  const cdp = await context.newCDPSession(page);
  const x = box.x + box.width / 2;
  const y = box.y + box.height * 0.8;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  for (let step = 1; step <= 10; ++step) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: y - step * 25 }] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForFunction((start) => window.scrollY > start + 50, startScroll, { polling: 20 });
  assert.equal((await canvasPicture(page)).hash, before.hash, 'the model did not turn');
  for (const width of [390, 360]) {
    await page.setViewportSize({ width, height: 844 });
    assert.ok(await page.evaluate((w) => document.documentElement.scrollWidth <= w, width), `no sideways scroll at ${width} px`);
  }
});

// Every visible text's contrast against what is behind it, by the WCAG formula.
async function lowContrast(page) {
  return page.evaluate(() => {
    const parse = (colour) => (colour.match(/[\d.]+/g) ?? []).map(Number);
    const luminance = ([r, g, b]) => {
      const channel = (v) => {
        const c = v / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      };
      return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    };
    const ground = (element) => {
      const layers = [];
      for (let node = element; node; node = node.parentElement) {
        const colour = parse(getComputedStyle(node).backgroundColor);
        if (colour.length >= 3 && (colour[3] ?? 1) > 0) {
          layers.push(colour);
          if ((colour[3] ?? 1) >= 1) break;
        }
      }
      let result = layers.pop() ?? [255, 255, 255];
      for (const colour of layers.reverse()) {
        const a = colour[3];
        result = [0, 1, 2].map((i) => colour[i] * a + result[i] * (1 - a));
      }
      return result;
    };
    const failures = [];
    for (const element of document.querySelectorAll('body *')) {
      const hasText = [...element.childNodes].some((node) => node.nodeType === 3 && node.textContent.trim());
      if (!hasText || element.closest('[hidden]') || element.getClientRects().length === 0 || element.disabled) continue;
      const ratio = (a, b) => (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
      const contrast = ratio(luminance(parse(getComputedStyle(element).color)), luminance(ground(element)));
      if (contrast < 4.5) failures.push(`${element.tagName.toLowerCase()}.${element.className} "${element.textContent.trim().slice(0, 30)}": ${contrast.toFixed(2)}`);
    }
    return failures;
  });
}

test('the dark theme follows the system, a toggle overrides it and is remembered; both themes meet AA contrast', async () => {
  const opened = await newPage({ colorScheme: 'dark' });
  const { page } = opened;
  await page.setInputFiles('#files', [join(root, 'examples/layers.mdl'), join(root, 'examples/fan.mdl')]);
  await waitForResults(page, ['layers.mdl', 'fan.mdl']);
  const theme = () => page.evaluate(() => [document.documentElement.dataset.theme, getComputedStyle(document.body).backgroundColor]);
  assert.deepEqual(await theme(), ['dark', 'rgb(20, 23, 28)']);
  assert.deepEqual(await lowContrast(page), [], 'dark theme');
  await page.getByRole('button', { name: 'Use the light theme' }).click();
  assert.deepEqual(await theme(), ['light', 'rgb(255, 255, 255)']);
  assert.deepEqual(await lowContrast(page), [], 'light theme');
  await page.reload();
  assert.deepEqual(await theme(), ['light', 'rgb(255, 255, 255)'], 'the choice is kept');
  assert.ok(await page.getByRole('button', { name: 'Use the dark theme' }).isVisible());
});

test('an uncaught error or an unhandled rejection on the page is seen by the harness (and so fails the run)', async () => {
  const { page, problems } = await newPage();
  const seen = new Promise((resolve) => {
    page.on('pageerror', () => {
      if (problems.length >= 2) resolve();
    });
  });
  await page.evaluate(() => {
    setTimeout(() => {
      throw new Error('thrown on purpose');
    });
    Promise.reject(new Error('rejected on purpose'));
  });
  await seen;
  assert.ok(problems.some((p) => /thrown on purpose/.test(p)));
  assert.ok(problems.some((p) => /rejected on purpose/.test(p)));
  problems.length = 0; // seen; the run's own check at its end passes
});
