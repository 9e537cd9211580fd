// Writes the notices of the npm packages that the page bundles, to standard output: every package
// that web/package-lock.json installs for the page itself (not a development dependency), with
// its version, its licence's name and the text of the licence file that the package ships.
// Fails when a package ships none. Run from web/ after `npm ci` (tools/build-web does).
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

const lock = JSON.parse(readFileSync('package-lock.json', 'utf8'));
const bundled = Object.entries(lock.packages)
  .filter(([path, entry]) => path.startsWith('node_modules/') && !entry.dev)
  .map(([path, entry]) => ({ path, name: path.replace(/^.*node_modules\//, ''), ...entry }))
  .sort((a, b) => a.name.localeCompare(b.name));

let text = `Third-party notices for the quelmor page
========================================

The page's scripts (main.js and the workers beside it) bundle these npm packages, at the
versions that web/package-lock.json of quelmor's source locks. Each package's licence follows,
as the package itself ships it.
`;
for (const entry of bundled) {
  // LICENSE, LICENCE.md, COPYING, LICENSE-MIT and the like.
  const licence = /^(licen[cs]e|copying)([.-][a-z0-9]+)?(\.(md|txt))?$/i;
  const file = readdirSync(entry.path).find((name) => licence.test(name));
  if (!file) throw new Error(`${entry.name} ships no licence file`);
  const heading = `${entry.name} ${entry.version} (${entry.license})`;
  text += `\n\n${heading}\n${'-'.repeat(heading.length)}\n\n`;
  text += readFileSync(join(entry.path, file), 'utf8').replace(/\r\n/g, '\n').trimEnd() + '\n';
}
process.stdout.write(text);
