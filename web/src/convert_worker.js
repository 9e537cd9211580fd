// Converts one model file with the WebAssembly converter. The file is read in pieces, the next
// one while the converter works on the current one, and the outputs go in a few buffers that
// circulate between this worker and a second one that keeps them (as Blobs, and past the
// page's budget for those in files of the page's storage), so that the worker's memory stays
// the same whatever the file's size. When the converter would wait (the
// next piece not read yet, or every buffer with the Blob maker) it sleeps until it can go on.
import createQuelmor from '../../build-wasm/web/wasm/quelmor.mjs';

const kProgressMilliseconds = 50;
// The file is read in pieces of this size, one ahead of the converter; each is released as
// soon as the converter has passed it, so the worker holds two pieces whatever the file's size.
const kPieceBytes = 4 * 1024 * 1024;
// The output buffers: the converter's own output (pieces of 4 MiB) is copied into these and
// handed on; each comes back when the Blob maker has put its bytes into a Blob.
const kCopyBytes = 1024 * 1024;
const kCopies = 8;
const kOutputs = ['dxf', 'trace', 'console'];

function text(quelmor, pointer, size) {
  return new TextDecoder('latin1').decode(quelmor.HEAPU8.subarray(pointer, pointer + size));
}

const blobMaker = new Worker(new URL('./output_worker.js', import.meta.url), { type: 'module' });
const freeCopies = Array.from({ length: kCopies }, () => new ArrayBuffer(kCopyBytes));
let waitingForCopy = null; // what goes on when a buffer comes back
let outputsArrived = null;
let outputsFailed = null; // ends the conversion when its outputs cannot be kept
blobMaker.onmessage = ({ data }) => {
  if (data.kind === 'returned') {
    freeCopies.push(...data.buffers);
    const goOn = waitingForCopy;
    waitingForCopy = null;
    goOn?.();
  } else if (data.kind === 'failed') {
    outputsFailed?.(new Error(`the outputs could not be kept: ${data.message}`));
  } else {
    outputsArrived(data);
  }
};

function convertNow(quelmor, viewBudget = 0) {
  return quelmor.ccall('quelmor_convert', 'number', ['number'], [viewBudget], { async: true });
}

// One converter for the worker's life, run on a stretch of bytes that start no record before
// the first file: the engine compiles the scan's loop for speed only after it has run for a
// while, and a loop entered before that keeps its first, slower code to its end.
async function start() {
  const quelmor = await createQuelmor({
    locateFile: (path) => new URL(path, import.meta.url).href,
  });
  const warmUp = new Uint8Array(512 * 1024).fill(0x01);
  for (let round = 0; round < 2; ++round) {
    let offset = 0;
    quelmor.readModel = (data, size, wakeUp) => {
      const count = Math.min(size, warmUp.length - offset);
      quelmor.HEAPU8.set(warmUp.subarray(offset, offset + count), data);
      offset += count;
      wakeUp(count);
    };
    quelmor.skipModel = (count) => {
      offset = Math.min(warmUp.length, offset + count);
      return true;
    };
    quelmor.writeOutput = (output, data, size, wakeUp) => wakeUp();
    quelmor._quelmor_release(await convertNow(quelmor));
  }
  return quelmor;
}
const converter = start();
converter.then(
  () => postMessage({ kind: 'ready' }),
  () => {}, // reported with the first file
);

async function convert({ id, file, viewBudget, folder, memoryLeft }) {
  const quelmor = await converter;
  postMessage({ kind: 'started', id });
  let failed = null;
  const failure = new Promise((resolve, reject) => {
    failed = reject;
  });
  outputsFailed = failed;
  blobMaker.postMessage({ kind: 'begin', folder, memoryLeft });
  let offset = 0;
  let lastProgress = performance.now();
  const progress = () => {
    const now = performance.now();
    if (now - lastProgress < kProgressMilliseconds) return;
    lastProgress = now;
    postMessage({ kind: 'progress', id, scanned: offset, size: file.size });
  };

  // A piece of the file being read or read: its bounds, and its bytes once they are here.
  const readPiece = (start) => {
    const piece = { start, end: Math.min(file.size, start + kPieceBytes), bytes: null, released: false };
    piece.arrived = file.slice(piece.start, piece.end).arrayBuffer().then((buffer) => {
      piece.bytes = new Uint8Array(buffer);
      if (piece.released) release(piece);
    });
    piece.arrived.catch(failed);
    return piece;
  };
  // Detaching a spent piece frees it now, not at the next collection.
  const release = (piece) => {
    if (!piece) return;
    piece.released = true;
    piece.bytes?.buffer.transfer?.(0);
    piece.bytes = null;
  };
  const holds = (piece, at) => piece && at >= piece.start && at < piece.end;
  let current = null;
  let next = null;
  quelmor.readModel = (data, size, wakeUp) => {
    if (offset >= file.size) {
      wakeUp(0);
      return;
    }
    if (!holds(current, offset)) {
      release(current);
      if (holds(next, offset)) {
        current = next;
      } else {
        release(next);
        current = readPiece(offset);
      }
      next = null;
    }
    const serve = () => {
      const from = offset - current.start;
      const count = Math.min(size, current.bytes.length - from);
      quelmor.HEAPU8.set(current.bytes.subarray(from, from + count), data);
      offset += count;
      if (!next && current.end < file.size) next = readPiece(current.end);
      progress();
      wakeUp(count);
    };
    if (current.bytes) serve();
    else current.arrived.then(serve, () => {});
  };
  quelmor.skipModel = (count) => {
    offset = Math.min(file.size, offset + count);
    return true;
  };
  const sizes = [0, 0, 0];
  quelmor.writeOutput = (output, data, size, wakeUp) => {
    let at = 0;
    const handOn = () => {
      while (at < size) {
        if (freeCopies.length === 0) {
          waitingForCopy = handOn;
          return;
        }
        const buffer = freeCopies.pop();
        const piece = Math.min(kCopyBytes, size - at);
        new Uint8Array(buffer).set(quelmor.HEAPU8.subarray(data + at, data + at + piece));
        blobMaker.postMessage({ kind: 'bytes', output, buffer, size: piece }, [buffer]);
        at += piece;
      }
      sizes[output] += size;
      progress();
      wakeUp();
    };
    handOn();
  };

  const started = performance.now();
  const conversion = await Promise.race([convertNow(quelmor, viewBudget), failure]);
  const milliseconds = performance.now() - started;
  release(current);
  release(next);
  const nameBytes = quelmor.lengthBytesUTF8(file.name) + 1;
  const nameIn = quelmor._malloc(nameBytes);
  quelmor.stringToUTF8(file.name, nameIn, nameBytes);
  const nameOut = quelmor._quelmor_output_name(nameIn);
  const dxfName = quelmor.UTF8ToString(nameOut);
  quelmor._free(nameIn);
  quelmor._free(nameOut);

  const { blobs, inMemory } = await Promise.race([
    new Promise((resolve) => {
      outputsArrived = resolve;
      blobMaker.postMessage({ kind: 'end' });
    }),
    failure,
  ]);
  const result = { kind: 'done', id, dxfName, milliseconds, size: file.size, outputs: {}, view: countsOf(quelmor, conversion) };
  result.unrecognised = quelmor._quelmor_unrecognised_positions(conversion);
  result.records = quelmor._quelmor_records(conversion);
  result.inMemory = inMemory;
  kOutputs.forEach((name, output) => {
    const entry = { blob: blobs[output], size: sizes[output] };
    if (output > 0) {
      entry.lines = quelmor._quelmor_line_count(conversion, output);
      entry.preview = text(
        quelmor,
        quelmor._quelmor_preview_data(conversion, output),
        quelmor._quelmor_preview_size(conversion, output),
      );
    }
    result.outputs[name] = entry;
  });
  result.memoryBytes = quelmor.HEAPU8.length;
  postMessage(result, [result.view.layerTable.buffer]);
  // The view's geometry after the outputs, which are then ready the sooner: copying it out of
  // the converter's memory takes 70 ms for the 16 MiB dense model (bench/RESULTS.md).
  sendGeometry(quelmor, conversion, id);
  postMessage({ kind: 'view', id });
  quelmor._quelmor_release(conversion);
}

// The counts by kind and layer, exact, as a table of four numbers a layer (its name, then its
// LINE, 3DFACE and POLYLINE counts), given away whole: as objects, the 18,000 layers of the
// dense workload took 70 ms to go to the page. And the share of the drawing's segments and
// faces that the view keeps.
function countsOf(quelmor, conversion) {
  // Making the table may grow the memory, which detaches the views of it made before.
  const tableAt = quelmor._quelmor_view_layer_table(conversion) / 8;
  const count = quelmor._quelmor_view_layers(conversion);
  return {
    layerTable: quelmor.HEAPF64.slice(tableAt, tableAt + count * 4),
    primitives: quelmor._quelmor_view_primitives(conversion, 0),
    shownPrimitives: quelmor._quelmor_view_primitives(conversion, 1),
  };
}

// The geometry kept for the view, in pieces: a piece is one of the converter's blocks of faces
// (or segments) in the order written, copied out of its memory once and given away (so that the
// worker holds one at a time), with the runs of one layer in it ([layer, first corner, corners]).
function sendGeometry(quelmor, conversion, id) {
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
      postMessage({ kind: 'geometry', id, faces: faces === 1, floats, ranges }, [floats.buffer]);
    }
  }
}

// The files come one after another; the page sends the next before this one is done, so that
// the worker does not wait for the page between two small files. A failure leaves the converter
// asleep or broken: the files after it are not begun, and the page ends this worker, starts
// another and sends those files to it.
let queued = Promise.resolve();
let broken = false;
onmessage = ({ data }) => {
  queued = queued.then(async () => {
    if (broken) return;
    try {
      await convert(data);
    } catch (error) {
      broken = true;
      postMessage({ kind: 'failed', id: data.id, message: String(error && error.message ? error.message : error) });
    }
  });
};
