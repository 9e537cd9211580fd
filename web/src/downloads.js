// A file's outputs to download: a link on its card for each, checked to be whole where the
// browser may have failed to keep it, and the downloads the view's toolbar makes.
import { kMeshKinds } from './conversion_result.js';
import { announce, describeBytes, element } from './dom.js';

// The browser may fail to keep an output whole (its storage for Blobs is full, as can happen with
// outputs of hundreds of MiB in a private window): its last byte is read back at once, so that
// the card says so instead of offering a download that fails. Not for small outputs, which
// cannot fill that storage, and whose probes would cost the page's thread time for every file.
const kProbeFromBytes = 1024 * 1024;


// Why a mesh of the job (`kind`) holds nothing, or '' when it holds the drawing's geometry (or
// may: the last two are known once the meshes are made): an STL of no triangle (STL holds faces
// only, and the drawing's pass counts them), meshes whose layers outgrew the page's memory, a GLB
// too large for the format.
export function meshReason(job, kind) {
  const { meshes } = job;
  if (kind === 'stl' && meshes.triangles === 0) {
    return `No triangle for the STL: the drawing has no face${meshes.trianglesDropped > 0 ? ' with three distinct corners' : ''}, ` +
      'and STL holds faces only.';
  }
  if (kind !== 'stl' && !meshes.held) {
    return `No ${kind.toUpperCase()}: the model's layers are larger than the page can hold; ` +
      `the command line writes it (quelmor --format ${kind === 'mtl' ? 'obj' : kind}).`;
  }
  if (kind === 'glb' && !meshes.glbFits) return 'No GLB: the meshes are larger than a GLB can hold (4 GiB).';
  return '';
}

// Links to the converter's outputs (by kind, each with its name, Blob and size) at the end of
// `line`, a mesh's with why it holds nothing where it does; job.outputs keeps them for the zip and
// the view's exports.
export function addOutputLinks(job, outputs, line) {
  job.outputs ??= {};
  for (const [output, { name, blob, size }] of Object.entries(outputs)) {
    const url = URL.createObjectURL(blob);
    job.urls.push(url);
    job.outputs[output] = { name, blob };
    const link = element('a', { href: url, download: name, dataset: { output } });
    link.textContent = `${name} (${describeBytes(size)})`;
    link.setAttribute('aria-label', `Download ${name} of ${job.file.name} (${describeBytes(size)})`);
    line.append(link);
    const reason = kMeshKinds.includes(output) ? meshReason(job, output) : '';
    if (reason) link.after(element('span', { className: 'mesh-reason' }, reason));
  }
}

export async function probeOutputs(job) {
  const lost = [];
  let reason = '';
  for (const link of job.card.querySelectorAll('a[data-output]')) {
    const output = job.outputs?.[link.dataset.output];
    if (!output || output.blob.size < kProbeFromBytes) continue;
    try {
      await output.blob.slice(output.blob.size - 1).arrayBuffer();
    } catch (error) {
      link.dataset.broken = 'true';
      link.removeAttribute('href');
      lost.push(output.name);
      reason = error.name;
    }
  }
  if (lost.length === 0) return;
  job.card.dataset.broken = 'true';
  job.message.textContent = `The browser could not keep ${lost.join(', ')} of this file (${reason}): its storage for ` +
    'downloads is probably full. Download what you need of the other files, clear the list and convert this file again, ' +
    'or use the command line.';
  announce(`${job.file.name}: an output could not be kept.`);
}

// Lets go of the job's outputs and their links' addresses.
export function releaseOutputs(job) {
  for (const url of job.urls) URL.revokeObjectURL(url);
  job.urls = [];
  job.outputs = null;
}

// Downloads `blob` as `name`.
export function downloadBlob(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = element('a', { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}
