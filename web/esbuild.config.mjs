// The page's bundle, web/dist/: the page's script and its two workers, each with what it
// imports. The converter's WebAssembly build is the package `quelmor-wasm`, found in the folder
// that the wasm preset builds it in (or in QUELMOR_WASM): its module is bundled into the
// converter's worker, and its .wasm file copied beside it. Run from web/ (tools/build-web does).
import { resolve } from 'node:path';
import { build } from 'esbuild';

const wasm = resolve(process.env.QUELMOR_WASM ?? '../build-wasm/web/wasm');

await build({
  entryPoints: ['src/main.js', 'src/convert_worker.js', 'src/output_worker.js'],
  outdir: 'dist',
  bundle: true,
  format: 'esm',
  target: 'es2020',
  minify: true,
  // Source maps for development; the page's zip goes without them.
  sourcemap: process.env.QUELMOR_WEB_SOURCEMAP !== '0',
  logLevel: 'warning',
  alias: { 'quelmor-wasm': wasm },
  loader: { '.wasm': 'file' },
  assetNames: '[name]',
});
