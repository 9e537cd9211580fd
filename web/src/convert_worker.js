// Converts model files with the WebAssembly converter, one after another. The file is read in
// pieces, the next one while the converter works on the current one, and the outputs (the
// drawing, the trace log and the console listing; or, in a pass of their own over the model when
// the page asks for them, the meshes: see mesh_maker.js) go in a few
// buffers that circulate between this worker and a second one that keeps them (output_worker.js:
// as Blobs, and past the page's budget for those in files of the page's storage), so that the
// worker's memory stays the same whatever the file's size. When the converter would wait (the
// next piece not read yet, or every buffer with the keeper) it sleeps until it can go on. The
// WebAssembly build comes through the bundler (esbuild.config.mjs), which copies its .wasm file
// beside this worker's bundle.
import createQuelmor from 'quelmor-wasm/quelmor.mjs';
import wasmFile from 'quelmor-wasm/quelmor.wasm';
import { fromConverter, fromKeeper, toConverter, toKeeper } from './messages.js';
import { kMeshKinds, meshesOf, outputHeads, outputKinds, outputNames, resultOf, sendGeometry } from './conversion_result.js';

const kProgressMilliseconds = 50;
// The file is read in pieces of this size, one ahead of the converter; each is released as
// soon as the converter has passed it, so the worker holds two pieces whatever the file's size.
const kPieceBytes = 4 * 1024 * 1024;
// The output buffers: the converter's own output (pieces of 4 MiB) is copied into these and
// handed on; each comes back when the keeper has put its bytes into a Blob.
const kCopyBytes = 1024 * 1024;
const kCopies = 8;

const keeper = new Worker(new URL('./output_worker.js', import.meta.url), { type: 'module' });
const freeCopies = Array.from({ length: kCopies }, () => new ArrayBuffer(kCopyBytes));
let waitingForCopy = null; // what goes on when a buffer comes back
let outputsArrived = null;
let outputsFailed = null; // ends the conversion when its outputs cannot be kept
keeper.onmessage = fromKeeper.receiver({
  returned({ buffers }) {
    freeCopies.push(...buffers);
    const goOn = waitingForCopy;
    waitingForCopy = null;
    goOn?.();
  },
  outputs(data) {
    outputsArrived(data);
  },
  failed({ message }) {
    outputsFailed?.(new Error(`the outputs could not be kept: ${message}`));
  },
});

// Converts the model the reader stands on, the drawing's pass or the meshes' (`meshes`);
// `library` is the name of the meshes' MTL, which their OBJ names. The name is held in the
// converter's memory until the conversion ends.
async function convertNow(quelmor, viewBudget = 0, library = '', meshes = false) {
  const bytes = quelmor.lengthBytesUTF8(library) + 1;
  const name = quelmor._malloc(bytes);
  quelmor.stringToUTF8(library, name, bytes);
  try {
    return await quelmor.ccall('quelmor_convert', 'number', ['number', 'number', 'number'], [viewBudget, name, meshes ? 1 : 0],
      { async: true });
  } finally {
    quelmor._free(name);
  }
}

// One converter for the worker's life, run on a stretch of bytes that start no record before
// the first file: the engine compiles the scan's loop for speed only after it has run for a
// while, and a loop entered before that keeps its first, slower code to its end.
async function start() {
  const quelmor = await createQuelmor({
    locateFile: () => new URL(wasmFile, import.meta.url).href,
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
  () => fromConverter.post(self, 'ready'),
  () => {}, // reported with the first file
);

// Runs one pass over `file` (the meshes' when `meshes`), its outputs kept in `folder` past
// `memoryLeft` bytes: gives the conversion (to be released), its outputs' names, Blobs (by place)
// and sizes, the bytes of them held in memory, and the pass's time.
async function run(quelmor, { id, file, folder, memoryLeft }, { viewBudget = null, meshes = false }) {
  let failed = null;
  const failure = new Promise((resolve, reject) => {
    failed = reject;
  });
  outputsFailed = failed;
  const kinds = outputKinds(quelmor);
  const names = outputNames(quelmor, file.name);
  // The outputs the pass writes; the keeper makes no file for the others.
  const written = kinds.map((kind) => (kMeshKinds.includes(kind) === meshes ? kind : null));
  toKeeper.post(keeper, 'begin', { folder, memoryLeft, outputs: written });
  let offset = 0;
  let lastProgress = performance.now();
  const progress = () => {
    const now = performance.now();
    if (now - lastProgress < kProgressMilliseconds) return;
    lastProgress = now;
    if (!meshes) fromConverter.post(self, 'progress', { id, scanned: offset, size: file.size });
  };

  // A piece of the file being read or read: its bounds, and its bytes once they are here.
  const readPiece = (from) => {
    const piece = { start: from, end: Math.min(file.size, from + kPieceBytes), bytes: null, released: false };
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
  const sizes = kinds.map(() => 0);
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
        toKeeper.post(keeper, 'bytes', { output, buffer, size: piece }, [buffer]);
        at += piece;
      }
      sizes[output] += size;
      progress();
      wakeUp();
    };
    handOn();
  };

  const started = performance.now();
  const budget = viewBudget ?? quelmor._quelmor_view_budget();
  const conversion = await Promise.race([convertNow(quelmor, budget, names.mtl, meshes), failure]);
  const milliseconds = performance.now() - started;
  release(current);
  release(next);
  const heads = meshes ? outputHeads(quelmor, conversion, kinds) : [];
  for (const [output, bytes] of heads) sizes[output] += bytes.length;
  const { blobs, inMemory } = await Promise.race([
    new Promise((resolve) => {
      outputsArrived = resolve;
      toKeeper.post(keeper, 'end', { heads }, heads.map(([, bytes]) => bytes.buffer));
    }),
    failure,
  ]);
  return { conversion, milliseconds, inMemory, outputs: { names, blobs, sizes, written } };
}

async function convert(data) {
  const quelmor = await converter;
  fromConverter.post(self, 'started', { id: data.id });
  const { conversion, milliseconds, inMemory, outputs } = await run(quelmor, data, { viewBudget: data.viewBudget });
  const result = resultOf(quelmor, conversion, outputs);
  fromConverter.post(self, 'done', { id: data.id, milliseconds, size: data.file.size, inMemory, ...result },
    [result.view.layerTable.buffer]);
  // The view's geometry after the outputs, which are then ready the sooner: copying it out of
  // the converter's memory takes a while for a large drawing (bench/RESULTS.md, "the view's
  // geometry in blocks").
  sendGeometry(quelmor, conversion, (piece, transfer) => fromConverter.post(self, 'geometry', { id: data.id, ...piece }, transfer));
  fromConverter.post(self, 'view', { id: data.id });
  quelmor._quelmor_release(conversion);
}

// The meshes of a file converted before: the meshes' pass, its outputs and what they hold.
async function makeMeshes(data) {
  const quelmor = await converter;
  const { conversion, milliseconds, inMemory, outputs } = await run(quelmor, data, { meshes: true });
  fromConverter.post(self, 'meshes', { id: data.id, milliseconds, inMemory, ...meshesOf(quelmor, conversion, outputs) });
  quelmor._quelmor_release(conversion);
}

// The files come one after another; the page sends the next before this one is done, so that
// the worker does not wait for the page between two small files. A failure leaves the converter
// asleep or broken: the files after it are not begun, and the page ends this worker, starts
// another and sends those files to it.
let queued = Promise.resolve();
let broken = false;
const inTurn = (step) => (data) => {
  queued = queued.then(async () => {
    if (broken) return;
    try {
      await step(data);
    } catch (error) {
      broken = true;
      fromConverter.post(self, 'failed', { id: data.id, message: String(error && error.message ? error.message : error) });
    }
  });
};
onmessage = toConverter.receiver({ convert: inTurn(convert), meshes: inTurn(makeMeshes) });
