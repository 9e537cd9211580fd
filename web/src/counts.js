// A card's entity counts by kind and layer, from the converter's table of them, and what share of
// the drawing the view keeps.
import { element, percent } from './dom.js';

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

function countsTable(layers) {
  const kinds = [...new Set(layers.flatMap((layer) => Object.keys(layer.counts)))].sort();
  const table = element('table', { className: 'counts' });
  table.append(element('tr', {}, element('th', {}, 'layer'), ...kinds.map((kind) => element('th', {}, kind))));
  const totals = {};
  const addRows = (from) => {
    const started = performance.now();
    let at = from;
    for (; at < layers.length && performance.now() - started < kRowsSliceMilliseconds; ++at) {
      const layer = layers[at];
      table.append(
        element('tr', { dataset: { layer: layer.name } }, element('td', {}, layer.name), ...kinds.map((kind) => {
          totals[kind] = (totals[kind] ?? 0) + (layer.counts[kind] ?? 0);
          return element('td', { dataset: { kind } }, String(layer.counts[kind] ?? 0));
        })),
      );
    }
    if (at < layers.length) {
      requestAnimationFrame(() => {
        if (table.isConnected) addRows(at);
      });
      return;
    }
    table.append(
      element('tr', {}, element('th', {}, 'all'), ...kinds.map((kind) => element('th', {}, String(totals[kind])))),
    );
    table.dataset.complete = 'true';
  };
  addRows(0);
  return table;
}

// The counts of the drawing's `layers`, and the share of its `primitives` (segments and faces)
// that the view keeps, `shownPrimitives`.
export function countsSection(layers, primitives, shownPrimitives) {
  const counts = element('div', { className: 'entities' });
  const heading = () => element('h3', {}, 'Entities in the drawing, by kind and layer');
  if (layers.length > kOpenLayers) {
    // A long table is made only when its fold is opened.
    const totals = {};
    for (const layer of layers) for (const [kind, count] of Object.entries(layer.counts)) totals[kind] = (totals[kind] ?? 0) + count;
    const all = element('details', { className: 'all-layers' });
    all.append(element('summary', {}, `By layer: ${layers.length} layers`));
    all.addEventListener('toggle', () => {
      if (all.open && !all.querySelector('table')) all.append(countsTable(layers));
    });
    counts.append(heading(),
      element('p', { className: 'totals' }, Object.entries(totals).sort().map(([kind, count]) => `${kind} ${count}`).join(', ')), all);
  } else if (layers.length > 0) {
    counts.append(heading(), countsTable(layers));
  }
  if (layers.length === 0) {
    counts.append(element('p', {}, 'The drawing holds no entities.'));
  } else if (shownPrimitives < primitives) {
    counts.append(element('p', { className: 'share' },
      `The view shows an even sample: ${shownPrimitives} of ${primitives} segments and faces (${percent(shownPrimitives / primitives)}).`));
  }
  return counts;
}
