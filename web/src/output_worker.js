// Keeps the converter's outputs beside the conversion. The converter sends its output in buffers
// of its own, given away (not copied), and each goes back once its bytes are kept, so that the
// same few buffers go round and the memory stays the same.
//
// The outputs are written to files of the page's own storage (the origin's private file
// system), in the folder the page names for the conversion: a drawing of hundreds of MiB kept
// as a Blob in a private window fills the browser's store for Blobs (NotReadableError when it is
// read back), while a file there is read from the disk. Where that storage cannot be had (no
// folder named, or the browser refuses it), the outputs become Blobs as before: handing bytes to
// a Blob costs about a millisecond per MiB, which the converter's worker would otherwise spend
// itself; a few buffers are put together into one Blob (a Blob of several pieces costs less per
// byte than one per piece).
const kGroupBytes = 4 * 1024 * 1024;

// The conversion's three files (drawing, trace log, console) while they are written: each with
// its sync access handle and the size written so far. Null when the outputs are Blobs.
let files = null;

let pending = [[], [], []];
let pendingBytes = [0, 0, 0];
let blobs = [[], [], []];

function give(buffers) {
  postMessage({ kind: 'returned', buffers }, buffers);
}

function group(output) {
  if (pending[output].length === 0) return;
  blobs[output].push(new Blob(pending[output]));
  // The Blob has copied the bytes: the buffers go back to the converter.
  give(pending[output].map((view) => view.buffer));
  pending[output] = [];
  pendingBytes[output] = 0;
}

async function openFiles(path) {
  let folder = await navigator.storage.getDirectory();
  for (const name of path.split('/')) folder = await folder.getDirectoryHandle(name, { create: true });
  const opened = [];
  try {
    for (const name of ['drawing', 'trace', 'console']) {
      const handle = await folder.getFileHandle(name, { create: true });
      opened.push({ handle, access: await handle.createSyncAccessHandle(), size: 0 });
    }
  } catch (error) {
    for (const file of opened) file.access.close();
    throw error;
  }
  return opened;
}

async function begin(path) {
  files = null;
  if (!path) return;
  try {
    files = await openFiles(path);
  } catch {
    files = null; // kept as Blobs
  }
}

function bytes(data) {
  const view = new Uint8Array(data.buffer, 0, data.size);
  if (files) {
    const file = files[data.output];
    // A write of the sync handle copies the bytes before it returns; a short one is a full disk.
    const written = file.access.write(view, { at: file.size });
    file.size += written;
    if (written !== data.size) throw new Error('the browser\'s storage is full');
    give([data.buffer]);
    return;
  }
  pending[data.output].push(view);
  pendingBytes[data.output] += data.size;
  // Counted over the three outputs, so that the buffers held here never reach all the
  // converter has: it would wait for them for ever.
  if (pendingBytes[0] + pendingBytes[1] + pendingBytes[2] >= kGroupBytes) {
    for (let output = 0; output < 3; ++output) group(output);
  }
}

// The end of a conversion: its three outputs whole, as Files or Blobs.
async function end() {
  if (files) {
    const done = files;
    files = null;
    for (const file of done) {
      file.access.flush();
      file.access.close();
    }
    postMessage({ kind: 'outputs', blobs: await Promise.all(done.map((file) => file.handle.getFile())) });
    return;
  }
  for (let output = 0; output < 3; ++output) group(output);
  postMessage({ kind: 'outputs', blobs: blobs.map((parts) => new Blob(parts)) });
  blobs = [[], [], []];
}

// One message at a time, in order: a file is opened (which waits) before the bytes for it.
let work = Promise.resolve();
onmessage = ({ data }) => {
  work = work.then(() => {
    if (data.kind === 'begin') return begin(data.folder);
    if (data.kind === 'bytes') return bytes(data);
    return end();
  }).catch((error) => {
    // The converter's worker reports it as the conversion's failure.
    postMessage({ kind: 'failed', message: String(error && error.message ? error.message : error) });
  });
};
