// Keeps the converter's outputs beside the conversion. The converter sends its output in buffers
// of its own, given away (not copied), and each goes back once its bytes are kept, so that the
// same few buffers go round and the memory stays the same.
//
// The outputs become Blobs, up to the share of the page's budget for outputs held in memory that
// the page gives the conversion: handing bytes to a Blob costs time in proportion to them, which
// the converter's worker would otherwise spend itself, and a few buffers are put together into
// one Blob (a Blob of several pieces costs less per byte than one per piece). Past that share the
// rest of each output goes to a file of the page's own storage (the origin's private file
// system), in the folder the page names for the conversion: outputs of hundreds of MiB held as
// Blobs fill the browser's store for them (NotReadableError when they are read back), while a
// file there is read from the disk. Writing to such a file costs about as much as a Blob in a
// normal window, but several times as much in a private one, which keeps it in memory behind a
// call to another process for each write (bench/RESULTS.md, "outputs past 256 MiB in the page's
// storage"). Each output is then a Blob of its pieces in memory and its file. Where that
// storage cannot be had, everything stays in Blobs.
import { fromKeeper, toKeeper } from './messages.js';
import { holdFolder } from './output_storage.js';

const kGroupBytes = 4 * 1024 * 1024;

// The conversion under way: the folder for its files, the bytes it may keep in memory and has
// kept, its outputs' kinds (by place; null for an output the pass does not write, which gets no
// file), and a file for each output once opened (named by its kind), each with its sync access handle and the size written so far; and each output's pieces
// waiting to go into a Blob, with their bytes, and its Blobs made.
function newConversion(folder = null, memoryLeft = Infinity, kinds = []) {
  return {
    folder, memoryLeft, kinds, inMemory: 0, files: null,
    pending: kinds.map(() => []), pendingBytes: kinds.map(() => 0), blobs: kinds.map(() => []),
  };
}
let conversion = newConversion();

function give(buffers) {
  fromKeeper.post(self, 'returned', { buffers }, buffers);
}

function group(output) {
  const { pending, pendingBytes, blobs } = conversion;
  if (pending[output].length === 0) return;
  blobs[output].push(new Blob(pending[output]));
  // The Blob has copied the bytes: the buffers go back to the converter.
  give(pending[output].map((view) => view.buffer));
  pending[output] = [];
  pendingBytes[output] = 0;
}

function groupAll() {
  for (let output = 0; output < conversion.kinds.length; ++output) group(output);
}

// The outputs' files in the folder at `path`, opened under its lock (see output_storage.js),
// which is let go once they are closed.
async function openFiles(path, kinds) {
  const release = await holdFolder(path);
  const opened = [];
  try {
    let folder = await navigator.storage.getDirectory();
    for (const name of path.split('/')) folder = await folder.getDirectoryHandle(name, { create: true });
    for (const name of kinds) {
      if (!name) {
        opened.push(null);
        continue;
      }
      const handle = await folder.getFileHandle(name, { create: true });
      opened.push({ handle, access: await handle.createSyncAccessHandle(), size: 0 });
    }
  } catch (error) {
    for (const file of opened) file?.access.close();
    release();
    throw error;
  }
  opened.release = release;
  return opened;
}

async function bytes(data) {
  const view = new Uint8Array(data.buffer, 0, data.size);
  if (!conversion.files && conversion.folder && conversion.inMemory + data.size > conversion.memoryLeft) {
    // What is held goes into Blobs first, so that each output's pieces stay in order.
    groupAll();
    const { folder } = conversion;
    conversion.folder = null; // tried once
    try {
      conversion.files = await openFiles(folder, conversion.kinds);
    } catch {
      conversion.files = null; // kept in memory after all
    }
  }
  if (conversion.files) {
    const file = conversion.files[data.output];
    // A write of the sync handle copies the bytes before it returns; a short one is a full disk.
    const written = file.access.write(view, { at: file.size });
    file.size += written;
    if (written !== data.size) throw new Error('the browser\'s storage is full');
    give([data.buffer]);
    return;
  }
  conversion.inMemory += data.size;
  conversion.pending[data.output].push(view);
  conversion.pendingBytes[data.output] += data.size;
  // Counted over all the outputs, so that the buffers held here never reach all the converter
  // has: it would wait for them for ever.
  if (conversion.pendingBytes.reduce((sum, size) => sum + size, 0) >= kGroupBytes) groupAll();
}

// The end of a conversion: its outputs whole, each a Blob of its head (the bytes that go before
// its own, `heads`: [place, bytes]), its pieces and its file.
async function end({ heads }) {
  groupAll();
  const { files, blobs: parts } = conversion;
  for (const [output, head] of heads) parts[output].unshift(new Blob([head]));
  const inMemory = conversion.inMemory + heads.reduce((sum, [, head]) => sum + head.length, 0);
  conversion = newConversion();
  if (files) {
    for (const [output, file] of files.entries()) {
      if (!file) continue;
      file.access.flush();
      file.access.close();
      parts[output].push(await file.handle.getFile());
    }
    files.release();
  }
  fromKeeper.post(self, 'outputs', { blobs: parts.map((pieces) => new Blob(pieces)), inMemory });
}

// One message at a time, in order: a file is opened (which waits) before the bytes for it.
let work = Promise.resolve();
const inTurn = (step) => (data) => {
  work = work.then(() => step(data)).catch((error) => {
    // The converter's worker reports it as the conversion's failure.
    fromKeeper.post(self, 'failed', { message: String(error && error.message ? error.message : error) });
  });
};
onmessage = toKeeper.receiver({
  begin: inTurn(({ folder, memoryLeft, outputs }) => {
    conversion = newConversion(folder, memoryLeft, outputs);
  }),
  bytes: inTurn(bytes),
  end: inTurn(end),
});
