// A card's entity counts by kind and layer, from the converter's table of them, and what share of
// the drawing the view keeps.
import { element, formatCount, percent } from './dom.js';

// Count tables of more layers than this start folded.
const kOpenLayers = 100;

// Thousands of layers took long to lay out at once (bench/RESULTS.md, "no long task while a
// view is built"): rows past the first slice are added a slice per frame. The table says
// `data-complete` once every row is in.
const kRowsSliceMilliseconds = 12;

// The layers, { name, counts: { kind: count } } each, from the converter's table of them: a
// layer's name, then its count of each of `kinds`, in that order.
export function layersOf(table, kinds) {
  const stride = 1 + kinds.length;
  const layers = new Array(table.length / stride);
  for (let layer = 0; layer < layers.length; ++layer) {
    const counts = {};
    kinds.forEach((kind, index) => {
      const value = table[layer * stride + 1 + index];
      if (value > 0) counts[kind] = value;
    });
    layers[layer] = { name: String(table[layer * stride]), counts };
  }
  return layers;
}

// A header cell of a column or a row.
const header = (scope, text) => element('th', { scope }, text);

// A count's cell: grouped as the reader's locale writes numbers, the number itself in data-count.
const countCell = (kind, count) => element('td', { dataset: { kind, count } }, formatCount(count));

function countsTable(layers, name) {
  const kinds = [...new Set(layers.flatMap((layer) => Object.keys(layer.counts)))].sort();
  const table = element('table', { className: 'counts' });
  const body = element('tbody');
  table.append(element('caption', {}, `Entities of ${name} by layer and kind`),
    element('thead', {}, element('tr', {}, header('col', 'layer'), ...kinds.map((kind) => header('col', kind)))), body);
  const totals = {};
  const addRows = (from) => {
    const started = performance.now();
    // The slice's rows go in at once.
    const slice = document.createDocumentFragment();
    let at = from;
    for (; at < layers.length && performance.now() - started < kRowsSliceMilliseconds; ++at) {
      const layer = layers[at];
      slice.append(
        element('tr', { dataset: { layer: layer.name } }, header('row', layer.name), ...kinds.map((kind) => {
          totals[kind] = (totals[kind] ?? 0) + (layer.counts[kind] ?? 0);
          return countCell(kind, layer.counts[kind] ?? 0);
        })),
      );
    }
    body.append(slice);
    if (at < layers.length) {
      requestAnimationFrame(() => {
        if (table.isConnected) addRows(at);
      });
      return;
    }
    table.append(element('tfoot', {},
      element('tr', {}, header('row', 'all'), ...kinds.map((kind) => element('td', { dataset: { count: totals[kind] } }, formatCount(totals[kind]))))));
    table.dataset.complete = 'true';
  };
  addRows(0);
  return table;
}

// The counts of the drawing's `layers`, and the share of its `primitives` (segments and faces)
// that the view keeps, `shownPrimitives`.
export function countsSection(name, layers, primitives, shownPrimitives) {
  // A wide table scrolls in this box, which the keyboard reaches too.
  const counts = element('div', { className: 'entities', tabIndex: 0 });
  counts.setAttribute('role', 'region');
  counts.setAttribute('aria-label', `Entity counts of ${name}`);
  const heading = () => element('h3', {}, 'Entities in the drawing, by kind and layer');
  if (layers.length > kOpenLayers) {
    // A long table is made only when its fold is opened.
    const totals = {};
    for (const layer of layers) for (const [kind, count] of Object.entries(layer.counts)) totals[kind] = (totals[kind] ?? 0) + count;
    const all = element('details', { className: 'all-layers' });
    all.append(element('summary', {}, `By layer: ${layers.length} layers`));
    all.addEventListener('toggle', () => {
      if (all.open && !all.querySelector('table')) all.append(countsTable(layers, name));
    });
    counts.append(heading(),
      element('p', { className: 'totals' }, Object.entries(totals).sort().map(([kind, count]) => `${kind} ${formatCount(count)}`).join(', ')), all);
  } else if (layers.length > 0) {
    counts.append(countsTable(layers, name));
  }
  if (layers.length === 0) {
    counts.append(element('p', {}, 'The drawing holds no entities.'));
  } else if (shownPrimitives < primitives) {
    counts.append(element('p', { className: 'share' },
      `The view shows an even sample: ${formatCount(shownPrimitives)} of ${formatCount(primitives)} segments and faces (${percent(shownPrimitives / primitives)}).`));
  }
  return counts;
}
