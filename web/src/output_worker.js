// Makes the converter's outputs into Blobs beside the conversion: handing bytes to a Blob costs
// about a millisecond per MiB, which the converter's worker would otherwise spend itself. The
// converter sends each filled output buffer here as a copy it gives away; the copies are put
// together into Blobs of a few pieces each (a Blob of several pieces costs less per byte than
// one Blob per piece), and each copy is freed as soon as its Blob holds its bytes.
const kGroupBytes = 8 * 1024 * 1024;

let pending = [[], [], []];
let pendingBytes = [0, 0, 0];
let blobs = [[], [], []];

function group(output) {
  if (pending[output].length === 0) return;
  blobs[output].push(new Blob(pending[output]));
  // Freed now, not at the next collection: the Blob has copied the bytes.
  for (const bytes of pending[output]) bytes.transfer?.(0);
  pending[output] = [];
  pendingBytes[output] = 0;
}

onmessage = ({ data }) => {
  if (data.kind === 'bytes') {
    for (const bytes of data.pieces) {
      pending[data.output].push(bytes);
      pendingBytes[data.output] += bytes.byteLength;
    }
    if (pendingBytes[data.output] >= kGroupBytes) group(data.output);
    return;
  }
  // The end of a conversion: its three outputs whole.
  for (let output = 0; output < 3; ++output) group(output);
  postMessage({ kind: 'outputs', blobs: blobs.map((parts) => new Blob(parts)) });
  blobs = [[], [], []];
};
