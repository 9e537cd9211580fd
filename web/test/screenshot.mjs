// Takes docs/web-page.png: the page with an example model converted (default prism.mdl).
// Usage: node web/test/screenshot.mjs [MODEL]   (after tools/build-web)
import { join, resolve, basename } from 'node:path';
import { launch, openPage, serve, waitForResults } from './harness.mjs';

const root = resolve(new URL('../..', import.meta.url).pathname);
const model = resolve(process.argv[2] ?? join(root, 'examples/prism.mdl'));
const { server, origin } = await serve(join(root, 'web/dist'));
const browser = await launch();
const { page } = await openPage(browser, origin);
await page.setViewportSize({ width: 1100, height: 1000 });
await page.setInputFiles('#files', [model]);
await waitForResults(page, [basename(model)]);
await page.screenshot({ path: join(root, 'docs/web-page.png') });
await browser.close();
server.close();
