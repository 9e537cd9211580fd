// ESLint's rules for the page's code, its workers, its build scripts, its browser tests and its
// benchmark (npx eslint, from web/; the test command runs it).
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  {
    rules: {
      eqeqeq: 'error',
      'no-var': 'error',
      'prefer-const': 'error',
      'no-unused-vars': ['error', { args: 'after-used', caughtErrors: 'none' }],
      'object-shorthand': 'error',
    },
  },
  // The page and its workers.
  { files: ['src/**/*.js'], languageOptions: { globals: globals.browser }, rules: { 'no-shadow': 'error' } },
  { files: ['src/*_worker.js'], languageOptions: { globals: globals.worker } },
  // Run by node; the tests' and the benchmark's callbacks of page.evaluate and the like run in
  // the page.
  { files: ['*.js', '*.mjs', 'test/**/*.mjs', 'bench/**/*.mjs'], languageOptions: { globals: globals.node } },
  { files: ['test/**/*.mjs', 'bench/**/*.mjs'], languageOptions: { globals: globals.browser } },
  // Emscripten's library of the bridge's calls into JavaScript: a script with the names that
  // emscripten gives it.
  {
    files: ['wasm/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: { mergeInto: 'readonly', LibraryManager: 'readonly', Asyncify: 'readonly', Module: 'readonly' },
    },
    // Its functions are written out as they stand: the plain form, which every emscripten reads.
    rules: { 'object-shorthand': 'off' },
  },
];
