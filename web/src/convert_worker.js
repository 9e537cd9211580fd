// Converts one model file with the WebAssembly converter. The file is read in slices as the
// converter asks for them, and every piece of output goes at once into a Blob, so the worker's
// memory stays the same whatever the file's size.
import createQuelmor from '../../build-wasm/web/wasm/quelmor.mjs';

const kProgressMilliseconds = 50;
// The file is read in pieces of this size, each released as soon as the next is read, so that the
// worker holds one piece whatever the file's size. Each read costs a round trip to the browser
// of several milliseconds, so the pieces are large. The outputs come in pieces of 4 MiB, the
// converter's own buffers, each handed straight to a Blob.
const kPieceBytes = 4 * 1024 * 1024;
const kCopyBytes = 256 * 1024;
const kOutputs = ['dxf', 'trace', 'console'];

function text(quelmor, pointer, size) {
  return new TextDecoder('latin1').decode(quelmor.HEAPU8.subarray(pointer, pointer + size));
}

// One converter for the worker's life, run once on a stretch of bytes that start no record
// before the first file: the engine compiles the scan's loop for speed only after it has run
// for a while, and a loop entered before that keeps its first, slower code to its end.
async function start() {
  const quelmor = await createQuelmor({
    locateFile: (path) => new URL(path, import.meta.url).href,
  });
  const warmUp = new Uint8Array(512 * 1024).fill(0x01);
  for (let round = 0; round < 2; ++round) {
    let offset = 0;
    quelmor.readModel = (view) => {
      const count = Math.min(view.length, warmUp.length - offset);
      view.set(warmUp.subarray(offset, offset + count));
      offset += count;
      return count;
    };
    quelmor.skipModel = (count) => {
      offset = Math.min(warmUp.length, offset + count);
      return true;
    };
    quelmor.writeOutput = () => {};
    quelmor._quelmor_release(quelmor._quelmor_convert());
  }
  return quelmor;
}
const converter = start();
// The worker that makes the outputs into Blobs while the conversion goes on.
const blobMaker = new Worker(new URL('./output_worker.js', import.meta.url), { type: 'module' });
converter.then(
  () => postMessage({ kind: 'ready' }),
  () => {}, // reported with the first file
);

async function convert(file) {
  const quelmor = await converter;
  const reader = new FileReaderSync();
  let offset = 0;
  let lastProgress = performance.now();
  const progress = () => {
    const now = performance.now();
    if (now - lastProgress < kProgressMilliseconds) return;
    lastProgress = now;
    postMessage({ kind: 'progress', scanned: offset, size: file.size });
  };
  // The piece of the file last read, and the file offset of its first byte.
  let piece = new Uint8Array(0);
  let pieceStart = 0;
  quelmor.readModel = (view) => {
    if (offset >= file.size) return 0;
    if (offset < pieceStart || offset >= pieceStart + piece.length) {
      pieceStart = offset;
      const end = Math.min(file.size, offset + kPieceBytes);
      // Detaching the spent piece frees it now, not at the next collection, which a worker busy
      // in its conversion does not reach.
      piece.buffer.transfer?.(0);
      piece = new Uint8Array(reader.readAsArrayBuffer(file.slice(offset, end)));
    }
    const from = offset - pieceStart;
    const count = Math.min(view.length, piece.length - from);
    view.set(piece.subarray(from, from + count));
    offset += count;
    progress();
    return count;
  };
  quelmor.skipModel = (count) => {
    offset = Math.min(file.size, offset + count);
    return true;
  };
  const sizes = [0, 0, 0];
  quelmor.writeOutput = (output, view) => {
    // A copy of the converter's buffer, given away (not copied again) to the Blob maker.
    const pieces = [];
    for (let from = 0; from < view.length; from += kCopyBytes) {
      pieces.push(view.slice(from, from + kCopyBytes).buffer);
    }
    blobMaker.postMessage({ kind: 'bytes', output, pieces }, pieces);
    sizes[output] += view.length;
    progress();
  };

  const started = performance.now();
  const conversion = quelmor._quelmor_convert();
  const milliseconds = performance.now() - started;
  const nameBytes = quelmor.lengthBytesUTF8(file.name) + 1;
  const nameIn = quelmor._malloc(nameBytes);
  quelmor.stringToUTF8(file.name, nameIn, nameBytes);
  const nameOut = quelmor._quelmor_output_name(nameIn);
  const dxfName = quelmor.UTF8ToString(nameOut);
  quelmor._free(nameIn);
  quelmor._free(nameOut);

  const blobs = await new Promise((resolve) => {
    blobMaker.onmessage = ({ data }) => resolve(data.blobs);
    blobMaker.postMessage({ kind: 'end' });
  });
  const result = { kind: 'done', dxfName, milliseconds, size: file.size, outputs: {} };
  kOutputs.forEach((name, output) => {
    const entry = {
      blob: blobs[output],
      size: sizes[output],
    };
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
  quelmor._quelmor_release(conversion);
  result.memoryBytes = quelmor.HEAPU8.length;
  postMessage(result);
}

onmessage = (event) => {
  convert(event.data.file).catch((error) => {
    postMessage({ kind: 'failed', message: String(error && error.message ? error.message : error) });
  });
};
