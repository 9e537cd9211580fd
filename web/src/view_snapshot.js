// The view's PNG snapshot.
import { layerColour } from './view_pieces.js';

// The picture on `canvas` as a PNG, with the legend of its `layers` drawn in its corner, less those
// `hidden` (by index).
export function snapshot(canvas, layers, hidden) {
  const copy = document.createElement('canvas');
  copy.width = canvas.width;
  copy.height = canvas.height;
  const context = copy.getContext('2d');
  context.drawImage(canvas, 0, 0);
  const scale = window.devicePixelRatio || 1;
  const line = 18 * scale;
  const listed = layers.map((layer, index) => ({ ...layer, index })).filter((layer) => !hidden.has(layer.index));
  const shownLayers = listed.slice(0, 20);
  if (listed.length > shownLayers.length) shownLayers.push({ name: `and ${listed.length - 20} more`, index: -1 });
  if (shownLayers.length > 0) {
    context.font = `${13 * scale}px sans-serif`;
    const width = Math.max(...shownLayers.map((layer) => context.measureText(layer.index >= 0 ? `layer ${layer.name}` : layer.name).width)) + 34 * scale;
    const x = copy.width - width - 8 * scale;
    context.fillStyle = 'rgba(255,255,255,0.9)';
    context.fillRect(x, 8 * scale, width, line * shownLayers.length + 8 * scale);
    shownLayers.forEach((layer, row) => {
      const y = 12 * scale + row * line;
      if (layer.index >= 0) {
        context.fillStyle = `#${layerColour(layer.index).getHexString()}`;
        context.fillRect(x + 6 * scale, y + 3 * scale, 12 * scale, 12 * scale);
      }
      context.fillStyle = '#222';
      context.textBaseline = 'top';
      context.fillText(layer.index >= 0 ? `layer ${layer.name}` : layer.name, x + 24 * scale, y + 2 * scale);
    });
  }
  return new Promise((resolve) => copy.toBlob(resolve, 'image/png'));
}
