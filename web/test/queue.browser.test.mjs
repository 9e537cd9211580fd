// The page's list of files: Cancel, a dropped file, and 200 files with Cancel all.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { test } from 'node:test';
import { card, waitForResults } from './harness.mjs';
import { newPage, root, work } from './session.mjs';
import { checkDownloads, waitForView, workload } from './checks.mjs';

test('Cancel ends a conversion, and the next file converts', async () => {
  const model = workload('garbage', '16M');
  const { page } = await newPage();
  // Cancel is pressed in the page as the first progress shows: the conversion is under way then
  // and cannot have ended, however fast or slow the machine.
  await page.evaluate(() => {
    window.cancelPressed = new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        const shown = document.querySelector('[data-model]');
        if (!(Number(shown?.dataset.scanned) > 0)) return;
        observer.disconnect();
        const button = shown.querySelector('button.cancel');
        const pressed = { state: shown.dataset.state, label: button.getAttribute('aria-label'), visible: button.checkVisibility() };
        button.click();
        resolve(pressed);
      });
      observer.observe(document.getElementById('results'), { subtree: true, attributes: true, attributeFilter: ['data-scanned'] });
    });
  });
  await page.setInputFiles('#files', [model]);
  const result = card(page, basename(model));
  assert.deepEqual(await page.evaluate(() => window.cancelPressed),
    { state: 'converting', label: `Cancel ${basename(model)}`, visible: true });
  assert.equal(await result.getAttribute('data-state'), 'cancelled');
  assert.equal(await result.locator('a[download]').count(), 0);
  await page.setInputFiles('#files', [join(root, 'examples/layers.mdl')]);
  await waitForResults(page, ['layers.mdl']);
  await checkDownloads(page, join(root, 'examples/layers.mdl'));
});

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

test('200 files: a compact list, folded cards, short announcements, labelled bars, named buttons; Cancel all', async () => {
  const directory = join(work, 'many');
  execFileSync('mkdir', ['-p', directory]);
  const examples = ['cube', 'fan', 'layers', 'prism', 'wireframe'];
  const models = Array.from({ length: 200 }, (_, i) => {
    const path = join(directory, `m${String(i).padStart(3, '0')}.mdl`);
    writeFileSync(path, readFileSync(join(root, 'examples', `${examples[i % examples.length]}.mdl`)));
    return path;
  });
  const names = models.map((m) => basename(m));
  const { page } = await newPage();
  await page.setInputFiles('#files', models);
  await waitForResults(page, names);
  const facts = await page.evaluate(() => ({
    rows: document.querySelectorAll('#list tbody tr[data-state="done"]').length,
    open: document.querySelectorAll('article.model > details[open]').length,
    folded: document.querySelectorAll('article.model > details:not([open])').length,
    announce: document.getElementById('announce').textContent,
    liveRegions: [...document.querySelectorAll('[aria-live]')].map((node) => node.id),
  }));
  assert.deepEqual({ ...facts, announce: undefined }, { rows: 200, open: 5, folded: 195, announce: undefined, liveRegions: ['announce'] });
  assert.ok(facts.announce.length < 80, `announced: ${facts.announce}`);
  assert.equal(await page.getByRole('button', { name: 'Show m150.mdl in the 3D view' }).count(), 1);
  assert.equal(await page.getByRole('link', { name: /^Download Dbg\.txt of m007\.mdl/ }).count(), 1);
  assert.equal(await page.getByRole('progressbar', { name: 'Progress of m199.mdl' }).count(), 1);
  await checkDownloads(page, models[199], { click: false });
  await page.getByRole('button', { name: 'Show m150.mdl in the 3D view' }).click();
  await waitForView(page, 'm150.mdl');
  assert.ok(await page.locator('#view').isVisible());

  // Cancel all, pressed in the page as the 40th file is done (each file's end is a task of its
  // own, so no other can end with it): every file not done at that moment says cancelled, with no
  // bar left, and the others stay done, however fast or slow the machine.
  await page.getByRole('button', { name: 'Clear list' }).click();
  await page.evaluate((doneWhenPressed) => {
    window.cancelAllPressed = new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        const cards = [...document.querySelectorAll('article.model')];
        if (cards.filter((shown) => shown.dataset.state === 'done').length < doneWhenPressed) return;
        observer.disconnect();
        const button = document.getElementById('cancel-all');
        const pressed = {
          notDone: cards.filter((shown) => shown.dataset.state !== 'done').map((shown) => shown.dataset.model),
          name: button.textContent,
          visible: button.checkVisibility(),
        };
        button.click();
        resolve(pressed);
      });
      observer.observe(document.getElementById('results'), { subtree: true, attributes: true, attributeFilter: ['data-state'] });
    });
  }, 40);
  await page.setInputFiles('#files', models);
  const pressed = await page.evaluate(() => window.cancelAllPressed);
  assert.deepEqual({ ...pressed, notDone: pressed.notDone.length }, { notDone: 160, name: 'Cancel all', visible: true });
  await waitForResults(page, names);
  const ends = await page.locator('article.model').evaluateAll((cards) => cards.map((shown) => ({
    name: shown.dataset.model, state: shown.dataset.state, bar: shown.querySelector('progress') !== null,
    status: shown.querySelector('.status').textContent,
  })));
  assert.deepEqual(ends.filter((end) => end.state === 'cancelled').map((end) => end.name), pressed.notDone);
  assert.deepEqual([...new Set(ends.filter((end) => end.state === 'cancelled').map((end) => `${end.bar} ${end.status}`))],
    ['false cancelled']);
  assert.deepEqual(ends.filter((end) => !pressed.notDone.includes(end.name)).map((end) => end.state), Array(40).fill('done'));
  assert.ok(await page.getByRole('button', { name: 'Cancel all' }).isHidden());
});
