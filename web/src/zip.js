// The zip of every converted file's outputs, a folder per model, made when asked for: the
// drawing, the trace log and the console listing, and the meshes of the kinds chosen (made for it
// where they were not yet). The zip is
// a Blob put together from its headers and from the outputs' own Blobs, each whole, so no output
// is copied: each is read once, a piece at a time, for its checksum only. Not slices of them:
// chromium copies the bytes of a slice of a Blob held in memory, and the zip of hundreds of MiB
// of outputs so held then failed with NotReadableError (bench/RESULTS.md, "outputs past 256 MiB
// in the page's storage"). Small outputs are compressed (their compressed bytes are new, and
// few).
import { Zip, ZipDeflate, ZipPassThrough } from 'fflate';
import { kMeshKinds } from './conversion_result.js';
import { announce, describeBytes } from './dom.js';

const kZipPieceBytes = 4 * 1024 * 1024;
const kDeflateLimitBytes = 1024 * 1024;

// The zip's state: its link, its status line and its button (Download all), and the zip being
// made, which a newer one (or a change of the list) stops.
export function createZip({ link, status, button }) {
  return { link, status, button, run: 0 };
}

// The list changed: the zip made, or being made, is let go of.
export function invalidateZip(zip) {
  ++zip.run;
  const { link, status, button } = zip;
  if (link.href) URL.revokeObjectURL(link.href);
  link.removeAttribute('href');
  link.hidden = true;
  status.hidden = true;
  button.disabled = false;
  button.title = '';
}

// The outputs of a job that go into the zip: those of `kinds`, in the converter's order.
const zipped = (job, kinds) => Object.entries(job.outputs).filter(([kind]) => kinds.includes(kind)).map(([, output]) => output);

// Makes the zip of the outputs of `jobs` (those done) of `kinds`, and starts its download. A
// file's meshes, when chosen, are made first where they are not yet (`makeMeshes(job)`, which
// resolves once they are in job.outputs), one file at a time, all before the first byte is
// zipped: the bytes to zip are all known then, and the percentage shown only goes forward.
export async function buildZip(zip, jobs, kinds, makeMeshes) {
  const run = ++zip.run;
  const { link: zipLink, status: zipStatus, button: allButton } = zip;
  const entries = jobs.filter((job) => job.outputs);
  const wantsMeshes = kinds.some((kind) => kMeshKinds.includes(kind));
  allButton.disabled = true;
  allButton.title = 'The zip is being made: its progress is shown below.';
  zipStatus.hidden = false;
  zipStatus.dataset.state = 'building';
  const parts = [];
  let zipError = null;
  // Pieces of an output pushed as they are: the zip takes the output's whole Blob for its first
  // piece instead, and nothing for the others.
  const stand = new Map();
  const archive = new Zip((error, chunk) => {
    if (error) {
      zipError = error;
      return;
    }
    if (stand.has(chunk)) {
      const whole = stand.get(chunk);
      stand.delete(chunk);
      if (whole) parts.push(whole);
    } else {
      parts.push(chunk);
    }
  });
  try {
    const lacking = wantsMeshes ? entries.filter((job) => !job.meshes.made) : [];
    for (const [index, job] of lacking.entries()) {
      zipStatus.textContent = `Making the zip of ${entries.length} files: first the meshes of ${job.file.name} ` +
        `(${index + 1} of ${lacking.length})…`;
      try {
        await makeMeshes(job);
      } catch (error) {
        throw new Error(`the meshes of ${job.file.name} could not be made (${error && error.message ? error.message : error})`);
      }
      if (run !== zip.run) return;
    }
    // What goes in, fixed now: meshes that a card's export makes meanwhile add nothing.
    const plan = entries.map((job) => [job, zipped(job, kinds)]);
    const total = plan.reduce((sum, [, outputs]) => sum + outputs.reduce((bytes, { blob }) => bytes + blob.size, 0), 0);
    zipStatus.textContent = `Making the zip of ${entries.length} files: 0 %`;
    const folders = new Map();
    let done = 0;
    let lastTold = 0;
    for (const [job, outputs] of plan) {
      let folder = job.file.name;
      const seen = folders.get(folder) ?? 0;
      folders.set(folder, seen + 1);
      if (seen > 0) folder = `${folder} (${seen + 1})`;
      for (const output of outputs) {
        const { blob } = output;
        const path = `${folder}/${output.name}`;
        const stored = blob.size > kDeflateLimitBytes;
        const file = stored ? new ZipPassThrough(path) : new ZipDeflate(path, { level: 6 });
        archive.add(file);
        // One piece at a time, in order: the next is read only when this one is in.
        for (let offset = 0; offset < blob.size || offset === 0; offset += kZipPieceBytes) {
          const end = Math.min(blob.size, offset + kZipPieceBytes);
          let piece;
          try {
            piece = new Uint8Array(await blob.slice(offset, end).arrayBuffer());
          } catch (error) {
            throw new Error(`${path} could not be read back at byte ${offset} (${error.name}: ${error.message})`);
          }
          if (run !== zip.run) return;
          if (stored) stand.set(piece, offset === 0 ? blob : null);
          file.push(piece, end >= blob.size);
          if (zipError) throw zipError;
          done += end - offset;
          if (performance.now() - lastTold > 100) {
            lastTold = performance.now();
            zipStatus.textContent = `Making the zip of ${entries.length} files: ${total ? Math.floor((100 * done) / total) : 100} %`;
          }
        }
      }
    }
    archive.end();
    if (zipError) throw zipError;
  } catch (error) {
    if (run !== zip.run) return;
    zipStatus.dataset.state = 'failed';
    zipStatus.textContent = `The zip could not be made: ${error && error.message ? error.message : error}. ` +
      'The download links shown on the cards still work.';
    announce('The zip could not be made.');
    allButton.disabled = false;
    allButton.title = '';
    return;
  }
  const blob = new Blob(parts, { type: 'application/zip' });
  zipLink.href = URL.createObjectURL(blob);
  zipLink.dataset.files = entries.length;
  zipLink.dataset.size = blob.size;
  zipLink.textContent = `quelmor-outputs.zip (${describeBytes(blob.size)})`;
  zipLink.hidden = false;
  zipStatus.dataset.state = 'done';
  zipStatus.textContent = `The zip of ${entries.length} files is ready (${describeBytes(blob.size)}); its download has started.`;
  announce('The zip is ready.');
  allButton.disabled = false;
  allButton.title = '';
  zipLink.click();
}
