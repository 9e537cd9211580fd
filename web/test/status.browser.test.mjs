// What the page says of its work: the status strip on the first screen, the counts and times,
// the storage it holds and frees, none of it left behind after Cancel or Clear list, and the
// question before leaving.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { waitForResults, waitUntil } from './harness.mjs';
import { newPage } from './session.mjs';
import { workload } from './checks.mjs';
import { example, kDesk, kPhone, manyLayers, pageWith } from './places.mjs';

// The files in the page's storage (its folders of outputs), counted in the page.
const kStoredFiles = `async () => {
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
  return walk(await navigator.storage.getDirectory());
}`;

// Presses the button of `selector` in the page as soon as the page's storage holds files of the
// model while it converts: the look at the card's state and the press are one task of the page,
// so that the conversion cannot end between them (a press from here could come after a short
// conversion's end). Gives what the press met.
async function pressWhileStoring(page, selector) {
  return page.evaluate(`(async () => {
    const storedFiles = ${kStoredFiles};
    for (;;) {
      if (await storedFiles() > 0) {
        const state = document.querySelector('article.model').dataset.state;
        if (state !== 'converting') return { state };
        const button = document.querySelector(${JSON.stringify(selector)});
        const visible = button.checkVisibility();
        button.click();
        return { state, visible };
      }
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  })()`);
}

const stopCases = [
  { how: 'the card\'s Cancel', button: 'article.model button.cancel', left: ['cancelled'] },
  { how: 'Cancel all', button: '#cancel-all', left: ['cancelled'] },
  { how: 'Clear list', button: '#clear', left: [] },
];
for (const { how, button, left } of stopCases) {
  test(`${how} while the outputs are being written to the page's storage leaves none of them there`, async () => {
    const model = workload('garbage', '16M');
    // No output is kept in memory: every byte goes to the storage.
    const page = await pageWith(kDesk, [], '/?memory-budget=0');
    await page.setInputFiles('#files', [model]);
    assert.deepEqual(await pressWhileStoring(page, button), { state: 'converting', visible: true });
    await waitUntil(page, `async () => (await (${kStoredFiles})()) === 0`);
    assert.deepEqual(await page.locator('article.model').evaluateAll((cards) => cards.map((card) => card.dataset.state)), left);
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
    const model = workload('garbage', '16M');
    const page = await pageWith(options);
    // The strip as the page shows it when the bar first shows bytes read, taken in the page at
    // that moment: on a loaded machine the page may take in the last progress and the end of
    // the conversion in a row, before a look from here arrives.
    await page.evaluate(() => {
      window.firstProgress = new Promise((resolve) => {
        const shown = document.querySelector('#status progress');
        const observer = new MutationObserver(() => {
          if (!(Number(shown.value) > 0)) return;
          observer.disconnect();
          const { top, bottom, width } = document.getElementById('status').getBoundingClientRect();
          resolve({
            onFirstScreen: width > 0 && top >= 0 && bottom <= window.innerHeight && window.scrollY === 0,
            visible: shown.checkVisibility(),
            read: shown.getAttribute('aria-valuetext'),
            file: document.querySelector('#status .status-file').innerText,
          });
        });
        observer.observe(shown, { attributes: true, attributeFilter: ['value', 'aria-valuetext'] });
      });
    });
    await page.setInputFiles('#files', [model]);
    const bar = page.getByRole('progressbar', { name: 'Bytes of the model read' });
    const converting = await page.evaluate(() => window.firstProgress);
    assert.ok(converting.onFirstScreen, 'the strip, while converting');
    assert.ok(converting.visible);
    assert.equal(await page.getByRole('progressbar', { name: 'Bytes of the model read', includeHidden: true }).count(), 1);
    assert.match(converting.read, /^[\d.]+ (bytes|KiB|MiB) of 16\.0 MiB read$/);
    assert.match(converting.file, /^Converting garbage-16M\.mdl: /);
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
  const { page, problems } = await newPage(kDesk);
  await page.context().route('**/quelmor.wasm', (route) => route.fulfill({ status: 200, contentType: 'application/wasm', body: 'not wasm' }));
  await page.reload();
  await page.setInputFiles('#files', [example('fan')]);
  await waitForResults(page, ['fan.mdl']);
  assert.match(await page.locator('#status .status-outcome').innerText(), /^fan\.mdl failed: \S/);
  assert.equal(await page.locator('#status .status-summary').innerText(), '1 file: 1 failed.');
  // The broken WebAssembly file makes the browser log errors: those, and only those, are expected.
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
