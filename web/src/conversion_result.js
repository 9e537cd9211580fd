// What the converter's worker takes out of a finished conversion for the page: the outputs (their
// names, Blobs, sizes, and of the trace log and console listing their line counts and first
// lines), the counts by kind and layer, the meshes' counts, and the view's geometry, a piece at a
// time; and out of a meshes' pass, the meshes and what they hold.

// The meshes among the outputs, by kind: the OBJ goes with its MTL.
export const kMeshKinds = ['glb', 'obj', 'mtl', 'stl'];

// The outputs' kinds by their place in the converter (the drawing "dxf", "trace", "console", and
// the meshes "stl", "glb", "obj", "mtl").
export function outputKinds(quelmor) {
  return Array.from({ length: quelmor._quelmor_outputs() }, (_, output) => quelmor.UTF8ToString(quelmor._quelmor_output_kind(output)));
}

// The outputs with the bytes that go before their own, as [place, bytes], copied out of the
// converter's memory.
export function outputHeads(quelmor, conversion, kinds) {
  const heads = [];
  kinds.forEach((kind, output) => {
    const size = quelmor._quelmor_output_head_size(output);
    const at = quelmor._quelmor_output_head(conversion, output);
    if (size > 0) heads.push([output, quelmor.HEAPU8.slice(at, at + size)]);
  });
  return heads;
}

function text(quelmor, pointer, size) {
  return new TextDecoder('latin1').decode(quelmor.HEAPU8.subarray(pointer, pointer + size));
}

// A string the converter made with malloc, freed.
function takeString(quelmor, pointer) {
  const value = quelmor.UTF8ToString(pointer);
  quelmor._free(pointer);
  return value;
}

// The outputs' names by kind, as the command line gives them for the model's name (the bridge's
// quelmor_output_name).
export function outputNames(quelmor, modelName) {
  const nameBytes = quelmor.lengthBytesUTF8(modelName) + 1;
  const nameIn = quelmor._malloc(nameBytes);
  quelmor.stringToUTF8(modelName, nameIn, nameBytes);
  const names = Object.fromEntries(outputKinds(quelmor).map((kind, output) =>
    [kind, takeString(quelmor, quelmor._quelmor_output_name(nameIn, output))]));
  quelmor._free(nameIn);
  return names;
}

// The counts by kind and layer, exact, as a table of numbers, a layer's name and then its count
// of each kind (in the order of `kinds`), given away whole: as objects, the layers of a drawing
// of thousands took long to go to the page (bench/RESULTS.md, "the view's geometry in blocks, the
// counts as one table"). And the share of the drawing's segments and faces that the view keeps.
function countsOf(quelmor, conversion) {
  const kinds = Array.from({ length: quelmor._quelmor_entity_kinds() }, (_, kind) =>
    quelmor.UTF8ToString(quelmor._quelmor_entity_kind_name(kind)));
  // Making the table may grow the memory, which detaches the views of it made before.
  const tableAt = quelmor._quelmor_view_layer_table(conversion) / 8;
  const count = quelmor._quelmor_view_layers(conversion);
  return {
    kinds,
    layerTable: quelmor.HEAPF64.slice(tableAt, tableAt + count * (1 + kinds.length)),
    primitives: quelmor._quelmor_view_primitives(conversion, 0),
    shownPrimitives: quelmor._quelmor_view_primitives(conversion, 1),
  };
}

// The outputs written (`written`: by place, each kind or null), by kind, named `names`, as the
// keeper made them (`blobs`, by place) with the sizes handed to it.
function outputsOf({ names, blobs, sizes, written }) {
  const outputs = {};
  written.forEach((output, index) => {
    if (output) outputs[output] = { name: names[output], blob: blobs[index], size: sizes[index] };
  });
  return outputs;
}

// What the meshes hold by the rule, as either pass counts it.
function meshCounts(quelmor, conversion) {
  return {
    triangles: quelmor._quelmor_mesh_triangles(conversion, 1),
    trianglesDropped: quelmor._quelmor_mesh_triangles(conversion, 0),
    segments: quelmor._quelmor_mesh_segments(conversion, 1),
    segmentsDropped: quelmor._quelmor_mesh_segments(conversion, 0),
  };
}

// The fields of the page's `done` message but its id and times: the outputs of the drawing's
// pass (see outputsOf), the trace log's and the console listing's with their first lines, and the
// counts; the meshes are not made yet.
export function resultOf(quelmor, conversion, written) {
  const previewLines = quelmor._quelmor_preview_lines();
  const outputs = outputsOf(written);
  written.written.forEach((output, index) => {
    if (output !== 'trace' && output !== 'console') return;
    const entry = outputs[output];
    entry.lines = quelmor._quelmor_line_count(conversion, index);
    entry.previewLines = Math.min(entry.lines, previewLines);
    entry.preview = text(
      quelmor,
      quelmor._quelmor_preview_data(conversion, index),
      quelmor._quelmor_preview_size(conversion, index),
    );
  });
  const view = countsOf(quelmor, conversion);
  return {
    outputs,
    view,
    meshes: { ...meshCounts(quelmor, conversion), made: false, glbFits: true, held: true },
    unrecognised: quelmor._quelmor_unrecognised_positions(conversion),
    records: quelmor._quelmor_records(conversion),
    scanStart: quelmor._quelmor_scan_start(),
    shortestModel: quelmor._quelmor_shortest_model(),
    memoryBytes: quelmor.HEAPU8.length,
  };
}

// The fields of the page's `meshes` message but its id and times: the meshes (see outputsOf),
// what they hold, whether the layers stayed within the page's budget and the GLB could hold
// them, and the converter's memory then.
export function meshesOf(quelmor, conversion, written) {
  return {
    outputs: outputsOf(written),
    meshes: {
      ...meshCounts(quelmor, conversion),
      made: true,
      glbFits: quelmor._quelmor_glb_fits(conversion) === 1,
      held: quelmor._quelmor_meshes_held(conversion) === 1,
    },
    memoryBytes: quelmor.HEAPU8.length,
  };
}

// The geometry kept for the view, in pieces: a piece is one of the converter's blocks of faces
// (or segments) in the order written, copied out of its memory once and given away to `send`
// (so that the worker holds one at a time), with the runs of one layer in it ([layer, first
// corner, corners]).
export function sendGeometry(quelmor, conversion, send) {
  const blockItems = quelmor._quelmor_view_block_items();
  for (const faces of [1, 0]) {
    const corners = faces ? 4 : 2;
    const items = quelmor._quelmor_view_items(conversion, faces);
    const runCount = quelmor._quelmor_view_run_count(conversion, faces);
    const runsAt = quelmor._quelmor_view_runs(conversion, faces) / 4;
    const runs = quelmor.HEAPU32.subarray(runsAt, runsAt + runCount * 2);
    let run = 0;
    let runFirst = 0; // the run's first item
    for (let block = 0; block * blockItems < items; ++block) {
      const first = block * blockItems;
      const end = Math.min(items, first + blockItems);
      const at = quelmor._quelmor_view_block(conversion, faces, block) / 4;
      const floats = quelmor.HEAPF32.slice(at, at + (end - first) * corners * 3);
      // The runs within the block, cut at its ends.
      const ranges = [];
      for (; run < runCount; ++run) {
        const runEnd = runFirst + runs[run * 2 + 1];
        const from = Math.max(runFirst, first);
        const to = Math.min(runEnd, end);
        if (to > from) ranges.push([runs[run * 2], (from - first) * corners, (to - from) * corners]);
        if (runEnd > end) break;
        runFirst = runEnd;
      }
      send({ faces: faces === 1, floats, ranges }, [floats.buffer]);
    }
  }
}
