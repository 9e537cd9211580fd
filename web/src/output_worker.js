// Makes the converter's outputs into Blobs beside the conversion: handing bytes to a Blob costs
// about a millisecond per MiB, which the converter's worker would otherwise spend itself. The
// converter sends its output in buffers of its own, given away (not copied); a few are put
// together into one Blob (a Blob of several pieces costs less per byte than one per piece) and
// then given back, so that the same few buffers go round and the memory stays the same.
const kGroupBytes = 4 * 1024 * 1024;

let pending = [[], [], []];
let pendingBytes = [0, 0, 0];
let blobs = [[], [], []];

function group(output) {
  if (pending[output].length === 0) return;
  blobs[output].push(new Blob(pending[output]));
  // The Blob has copied the bytes: the buffers go back to the converter.
  const buffers = pending[output].map((view) => view.buffer);
  postMessage({ kind: 'returned', buffers }, buffers);
  pending[output] = [];
  pendingBytes[output] = 0;
}

onmessage = ({ data }) => {
  if (data.kind === 'bytes') {
    pending[data.output].push(new Uint8Array(data.buffer, 0, data.size));
    pendingBytes[data.output] += data.size;
    // Counted over the three outputs, so that the buffers held here never reach all the
    // converter has: it would wait for them for ever.
    if (pendingBytes[0] + pendingBytes[1] + pendingBytes[2] >= kGroupBytes) {
      for (let output = 0; output < 3; ++output) group(output);
    }
    return;
  }
  // The end of a conversion: its three outputs whole.
  for (let output = 0; output < 3; ++output) group(output);
  postMessage({ kind: 'outputs', blobs: blobs.map((parts) => new Blob(parts)) });
  blobs = [[], [], []];
};
