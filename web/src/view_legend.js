// The view's legend: a named group of one checkbox per layer, in its colour, that shows and
// hides the layer; All and None for the layers that the filter matches; a filter by name for
// drawings of many layers; and a fold (its panel is a <details>), with the count shown.
import { layerColour } from './view_pieces.js';

// Layers listed at most; the others are drawn, in their colours, and reached by the filter.
const kListedLayers = 200;
// From this many layers on, the filter is offered.
const kFilterFrom = 8;

// `list` is the group of checkboxes, inside the panel with the All and None buttons and the
// filter. `onShown(indices, shown)` shows or hides those layers.
export function createLegend(list, onShown) {
  const panel = list.closest('.layers') ?? list;
  const count = panel.querySelector('.layer-count');
  const filter = panel.querySelector('.layer-filter');
  const allButton = panel.querySelector('[data-layers="all"]');
  const noneButton = panel.querySelector('[data-layers="none"]');
  let layers = [];
  let hidden = new Set();

  const matching = () => {
    const term = filter?.value.trim().toLowerCase() ?? '';
    const indices = [];
    layers.forEach((layer, index) => {
      if (!term || `layer ${layer.name}`.toLowerCase().includes(term)) indices.push(index);
    });
    return indices;
  };

  function describe() {
    if (!count) return;
    const shown = layers.length - hidden.size;
    count.textContent = shown === layers.length ? `(${layers.length})` : `(${shown} of ${layers.length} shown)`;
  }

  function render() {
    const indices = matching();
    const rows = indices.slice(0, kListedLayers).map((index) => {
      const label = document.createElement('label');
      const toggle = document.createElement('input');
      toggle.type = 'checkbox';
      toggle.checked = !hidden.has(index);
      toggle.dataset.layer = layers[index].name;
      toggle.addEventListener('change', () => {
        onShown([index], toggle.checked);
        describe();
      });
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      swatch.style.background = `#${layerColour(index).getHexString()}`;
      label.append(toggle, swatch, `layer ${layers[index].name}`);
      return label;
    });
    if (indices.length > kListedLayers) {
      const more = document.createElement('p');
      more.className = 'more';
      more.textContent = `and ${indices.length - kListedLayers} more layers: filter to find them`;
      rows.push(more);
    } else if (indices.length === 0 && layers.length > 0) {
      const none = document.createElement('p');
      none.className = 'more';
      none.textContent = 'No layer matches the filter.';
      rows.push(none);
    }
    list.replaceChildren(...rows);
    const filtered = indices.length < layers.length;
    for (const [button, words] of [[allButton, 'Show'], [noneButton, 'Hide']]) {
      if (!button) continue;
      button.textContent = `${words} ${filtered ? 'matching' : 'all'}`;
      button.disabled = indices.length === 0;
      button.title = button.disabled ? 'No layer matches the filter.'
        : `${words} ${filtered ? 'the layers that match the filter' : 'every layer'}`;
    }
    describe();
  }

  function setAll(shown) {
    const indices = matching();
    onShown(indices, shown);
    for (const toggle of list.querySelectorAll('input[type=checkbox]')) toggle.checked = shown;
    describe();
  }
  allButton?.addEventListener('click', () => setAll(true));
  noneButton?.addEventListener('click', () => setAll(false));
  filter?.addEventListener('input', render);

  return {
    // The layers ({ name }) of the drawing shown, and the set of the hidden ones' indices.
    set(shownLayers, hiddenLayers) {
      layers = shownLayers;
      hidden = hiddenLayers;
      if (filter) {
        filter.value = '';
        filter.closest('.layer-tools')?.toggleAttribute('data-filter', layers.length >= kFilterFrom);
        filter.hidden = layers.length < kFilterFrom;
      }
      panel.hidden = layers.length === 0;
      render();
    },
  };
}
