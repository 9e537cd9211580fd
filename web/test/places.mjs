// The two places the page is tried at, a desk (1366×768) and a phone (390×844, touch), and a
// page opened at one with models converted; the examples and the view's toolbar by name.
import { join } from 'node:path';
import { waitForResults } from './harness.mjs';
import { newPage, root } from './session.mjs';
import { waitForView, workload } from './checks.mjs';

export const kDesk = { viewport: { width: 1366, height: 768 } };
export const kPhone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true };

// A page in a context of its own (the one before closed), with these models converted and the
// last one shown.
export async function pageWith(options, models = [], path = '/') {
  const { page } = await newPage(options, path);
  if (models.length > 0) {
    await page.setInputFiles('#files', models);
    const names = models.map((model) => model.split('/').at(-1));
    await waitForResults(page, names);
    await waitForView(page, names.at(-1));
  }
  return page;
}

export const example = (name) => join(root, 'examples', `${name}.mdl`);
export const tool = (page, name) => page.getByRole('toolbar', { name: 'View tools' }).getByRole('button', { name, exact: true });

// A model of 289 layers (more than the legend lists at once).
export function manyLayers() {
  return workload('dense', '256K');
}
