// A file's meshes on its card and in the view's exports. Until they are made, the card offers a
// button for each export (GLB, OBJ with its MTL, STL) that makes them (mesh_maker.js) and then
// downloads its file, as the view's export buttons do for the file shown; while they are being
// made those buttons say so (aria-busy, and a status line beside them); once made the card links
// to them as to the other outputs, and a failure is said on the card, its buttons left to try
// again. The OBJ and its MTL are two files, and a browser lets a page start one download on its
// own, or one a click, not two: they are offered as links (the card's, and the view's under the
// view), each downloaded by a click of its own. Why a mesh holds nothing is said as soon as it is
// known: the STL's from the drawing's counts, the others' once the meshes are made.
import { announce, element } from './dom.js';
import { addOutputLinks, downloadBlob, meshReason, probeOutputs } from './downloads.js';
import { makeMeshes } from './mesh_maker.js';

// The files of each export, and its button's name.
export const kExports = { glb: ['glb'], obj: ['obj', 'mtl'], stl: ['stl'] };
const kNames = { glb: 'GLB', obj: 'OBJ and MTL', stl: 'STL' };
// The exports offered as links rather than downloaded.
const kOffered = ['obj'];

// The card's and the view's buttons: what they do, in words.
function exportLabel(kind, name) {
  return `${kOffered.includes(kind) ? 'Make' : 'Make and download'} the ${kNames[kind]} of ${name}`;
}
const kLead = 'Meshes for 3D tools: ';

// The card's line of meshes for a file just converted: its buttons, and the STL's reason.
export function showMeshButtons(job) {
  const line = job.meshLinks;
  line.hidden = false;
  line.replaceChildren(kLead);
  for (const [kind, name] of Object.entries(kNames)) {
    const button = element('button', { type: 'button', className: 'button quiet', dataset: { export: kind } }, name);
    button.setAttribute('aria-label', exportLabel(kind, job.file.name));
    line.append(button, ' ');
    const reason = meshReason(job, kind);
    if (reason) {
      button.setAttribute('aria-disabled', 'true');
      line.append(element('span', { className: 'mesh-reason' }, reason));
    }
  }
  const status = element('span', { className: 'mesh-status' });
  status.setAttribute('role', 'status');
  line.append(status);
}

export function showMeshesBusy(job) {
  for (const button of job.meshLinks.querySelectorAll('button')) button.setAttribute('aria-busy', 'true');
  job.meshLinks.querySelector('.mesh-status').textContent = 'Making the meshes: a second pass over the model…';
}

// The meshes are made: links to them (`outputs`, by kind) in place of the buttons.
export function showMeshesMade(job, outputs) {
  job.meshLinks.replaceChildren(kLead);
  addOutputLinks(job, outputs, job.meshLinks);
  probeOutputs(job);
  announce(`${job.file.name}: its meshes are ready.`);
}

export function showMeshesFailed(job, reason) {
  for (const button of job.meshLinks.querySelectorAll('button')) button.removeAttribute('aria-busy');
  job.meshLinks.querySelector('.mesh-status').textContent = `The meshes could not be made in the browser (${reason}); ` +
    'try again, or use the command line (quelmor --format glb,obj,stl).';
  announce(`${job.file.name}: its meshes could not be made.`);
}

// An export of the job's meshes (`kind`, a key of kExports) asked for: once the meshes are made,
// its file is downloaded, or, for the OBJ with its MTL, the files are left to their links; gives
// whether they are (then ready), else nothing. Nothing is downloaded when the mesh holds nothing
// (the reason is said where the control is) or when the file left the list meanwhile. A second
// ask while the meshes are being made adds nothing.
export async function exportMeshes(maker, job, kind) {
  if (!job.meshes.made) {
    job.meshesWanted ??= new Set();
    if (job.meshesWanted.has(kind)) return false;
    job.meshesWanted.add(kind);
    try {
      await makeMeshes(maker, job);
    } catch {
      return false; // said by the maker's events
    } finally {
      job.meshesWanted.delete(kind);
    }
  }
  if (!job.outputs || meshReason(job, kind)) return false;
  if (kOffered.includes(kind)) {
    announce(`${job.file.name}: its ${kNames[kind]} are ready, a link for each file.`);
    return true;
  }
  for (const output of kExports[kind]) downloadBlob(job.outputs[output].blob, job.outputs[output].name);
  return false;
}
