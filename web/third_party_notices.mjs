// Writes the notices of the npm packages that the page bundles, to standard output: every package
// that web/package-lock.json installs for the page itself (not a development dependency), with
// its version, its licence's name and the text of the licence file that the package ships, each
// in a numbered section of the form that cmake/notices.cmake writes for the other components.
// Fails when a package ships none. Run from web/ after `npm ci` (tools/build-web does).
//   node third_party_notices.mjs            the page's own notices: a title, then sections 1...
//   node third_party_notices.mjs --after N  the sections alone, numbered from N + 1, to follow
//                                           the N sections of the web zip's components
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

const after = process.argv[2] === '--after' ? Number(process.argv[3]) : null;
if (after !== null && !Number.isInteger(after)) throw new Error('--after takes the number of sections before');

const lock = JSON.parse(readFileSync('package-lock.json', 'utf8'));
const bundled = Object.entries(lock.packages)
  .filter(([path, entry]) => path.startsWith('node_modules/') && !entry.dev)
  .map(([path, entry]) => ({ path, name: path.replace(/^.*node_modules\//, ''), ...entry }))
  .sort((a, b) => a.name.localeCompare(b.name));

const title = 'Third-party notices for the quelmor page';
let text = after !== null ? '' : `${title}
${'='.repeat(title.length)}

The page's scripts (main.js and the workers beside it) bundle the npm packages below, each under
the terms that follow it.`;
for (const [index, entry] of bundled.entries()) {
  // LICENSE, LICENCE.md, COPYING, LICENSE-MIT and the like.
  const licence = /^(licen[cs]e|copying)([.-][a-z0-9]+)?(\.(md|txt))?$/i;
  const file = readdirSync(entry.path).find((name) => licence.test(name));
  if (!file) throw new Error(`${entry.name} ships no licence file`);
  const heading = `${(after ?? 0) + index + 1}. ${entry.name}`;
  text += `\n\n${heading}\n${'-'.repeat(heading.length)}\n\n`;
  text += 'What: bundled into the page\'s scripts (main.js and the workers beside it).\n';
  text += `Version: npm's package ${entry.name} ${entry.version} (${entry.license}), as web/package-lock.json of quelmor's source locks it.\n\n`;
  text += readFileSync(join(entry.path, file), 'utf8').replace(/\r\n/g, '\n').trimEnd() + '\n';
}
process.stdout.write(text);
