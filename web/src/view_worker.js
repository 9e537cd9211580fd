// Reads a drawing back with dxf-parser, an independent DXF reader, and turns what it read into
// the view's geometry: per layer, the faces as triangles and the lines and closed polylines as
// line segments, with the entity counts by kind and layer.
import DxfParser from 'dxf-parser';

function layerOf(layers, name) {
  let layer = layers.get(name);
  if (!layer) {
    layer = { name, counts: {}, triangles: [], segments: [] };
    layers.set(name, layer);
  }
  return layer;
}

function pushPoint(list, point) {
  list.push(point.x ?? 0, point.y ?? 0, point.z ?? 0);
}

function read(text) {
  const drawing = new DxfParser().parseSync(text);
  const layers = new Map();
  for (const entity of drawing?.entities ?? []) {
    const layer = layerOf(layers, String(entity.layer ?? '0'));
    layer.counts[entity.type] = (layer.counts[entity.type] ?? 0) + 1;
    const corners = entity.vertices ?? [];
    if (entity.type === '3DFACE' && corners.length >= 3) {
      const [a, b, c, d] = corners;
      for (const point of [a, b, c]) pushPoint(layer.triangles, point);
      if (d) for (const point of [a, c, d]) pushPoint(layer.triangles, point);
    } else if ((entity.type === 'LINE' || entity.type === 'POLYLINE') && corners.length >= 2) {
      const closed = entity.type === 'POLYLINE' && entity.shape;
      const count = closed ? corners.length : corners.length - 1;
      for (let i = 0; i < count; ++i) {
        pushPoint(layer.segments, corners[i]);
        pushPoint(layer.segments, corners[(i + 1) % corners.length]);
      }
    }
  }
  const result = [...layers.values()].map((layer) => ({
    name: layer.name,
    counts: layer.counts,
    triangles: new Float32Array(layer.triangles),
    segments: new Float32Array(layer.segments),
  }));
  return result;
}

onmessage = (event) => {
  try {
    const layers = read(new FileReaderSync().readAsText(event.data.blob, 'latin1'));
    const buffers = layers.flatMap((layer) => [layer.triangles.buffer, layer.segments.buffer]);
    postMessage({ kind: 'done', layers }, buffers);
  } catch (error) {
    postMessage({ kind: 'failed', message: String(error && error.message ? error.message : error) });
  }
};
