// Takes docs/web-page.png, the page at a desk (1366×768) with an example model converted (default
// prism.mdl), and docs/web-page-phone.png, the same on a phone (390×844, touch), each its first
// screen. Usage: node web/test/screenshot.mjs [MODEL]   (after tools/build-web)
import { join, resolve, basename } from 'node:path';
import { launch, openPage, serve, waitForResults, waitForView } from './harness.mjs';

const root = resolve(new URL('../..', import.meta.url).pathname);
const model = resolve(process.argv[2] ?? join(root, 'examples/prism.mdl'));
const { server, origin } = await serve(join(root, 'web/dist'));
const browser = await launch();
const shots = [
  { file: 'docs/web-page.png', options: { viewport: { width: 1366, height: 768 } } },
  { file: 'docs/web-page-phone.png', options: { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true } },
];
for (const { file, options } of shots) {
  const { context, page } = await openPage(browser, origin, { ...options, colorScheme: 'light' });
  await page.setInputFiles('#files', [model]);
  await waitForResults(page, [basename(model)]);
  await waitForView(page, basename(model));
  await page.screenshot({ path: join(root, file) });
  await context.close();
}
await browser.close();
server.close();
