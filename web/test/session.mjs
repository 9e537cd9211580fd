// What every file of browser tests shares: the native build they compare with, a scratch folder,
// the page served from web/dist and one headless chromium, and the pages opened, whose requests
// off the origin and errors fail the run at its end. Imported by each *.browser.test.mjs, which
// node runs in a process of its own.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { launch, openPage, serve } from './harness.mjs';

export const build = resolve(process.env.QUELMOR_BUILD ?? 'build');
export const binary = join(build, 'quelmor');
export const root = resolve(new URL('../..', import.meta.url).pathname);
export const work = mkdtempSync(join(tmpdir(), 'quelmor-browser-'));
// Folders removed at the end.
export const scratch = [work];
// The page's origin and the browser, once started.
export const session = { server: null, origin: null, browser: null };
const pages = [];

// Closes the context of the page opened last, so that its memory is not counted in the next one.
export async function closeLast() {
  await pages.at(-1)?.context.close();
}

// A page opened elsewhere (a browser or profile of its own), checked at the end as the others.
export function track(opened) {
  pages.push(opened);
}

// A page in a context of its own (with `contextOptions`, at `path`); the context of the test
// before is closed first.
export async function newPage(contextOptions = {}, path = '/') {
  await closeLast();
  const opened = await openPage(session.browser, session.origin, contextOptions, path);
  track(opened);
  return opened;
}

before(async () => {
  Object.assign(session, await serve(join(root, 'web/dist')));
  session.browser = await launch();
});

after(async () => {
  await session.browser?.close();
  session.server?.close();
  for (const directory of scratch) rmSync(directory, { recursive: true, force: true });
  for (const { foreign, problems } of pages) {
    assert.deepEqual(foreign, [], 'requests that left the origin');
    assert.deepEqual(problems, [], 'errors on the page');
  }
});
