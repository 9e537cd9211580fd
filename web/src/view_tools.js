// The view's toolbar: toggles (edges, wireframe, axes), preset views, Fit, Interact (one finger
// to the view on touch screens), and the downloads of the file shown: a PNG snapshot of the view,
// and its meshes, the whole model as the converter wrote them (the OBJ with its MTL), made when
// first asked for (mesh_controls.js). A mesh that holds nothing (an STL of a drawing without
// faces) is not offered, and the note under the view, which describes the export buttons, says
// why; while the meshes are made, the buttons are busy and the status line under the view says
// so, as it says why they could not be made. The OBJ and its MTL, once made, are links under the
// view (mesh_controls.js says why), until another file is shown.
import { describeBytes, element } from './dom.js';
import { downloadBlob, meshReason } from './downloads.js';
import { kExports } from './mesh_controls.js';
import { makingMeshes } from './mesh_maker.js';
import { hintText, shownBaseName } from './view_panel.js';

// The export buttons follow the file shown: each is disabled while no drawing is shown (the
// toolbar's rule) or when its mesh holds nothing, and busy while its meshes are being made.
function refreshExports(toolbar, panel, { note, status }, offered) {
  const job = panel.canvas.dataset.state === 'shown' ? panel.shownJob : null;
  if (offered.job && (offered.job !== job || !job.outputs)) offerFiles(offered, null);
  const busy = Boolean(job?.outputs) && makingMeshes(job);
  const reasons = [];
  for (const button of toolbar.querySelectorAll('button[data-export]')) {
    const reason = job?.outputs ? meshReason(job, button.dataset.export) : '';
    if (reason) reasons.push(reason);
    button.setAttribute('aria-disabled', String(!job || Boolean(reason)));
    button.dataset.unavailable = String(Boolean(reason));
    if (!busy || reason) button.removeAttribute('aria-busy');
    else if (!button.hasAttribute('aria-busy')) button.setAttribute('aria-busy', 'true');
  }
  note.hidden = reasons.length === 0;
  note.textContent = reasons.join(' ');
  const failure = job?.outputs && !busy ? job.meshesFailure : null;
  status.hidden = !busy && !failure;
  status.textContent = busy ? `Making the meshes of ${job.file.name}: a second pass over the model…`
    : failure ? `The meshes of ${job.file.name} could not be made in the browser (${failure}).` : '';
}

// The files of an export of `job` (`kind`) as links in the line `offered.files`, or none (`job`
// null).
function offerFiles(offered, job, kind) {
  const { files } = offered;
  offered.job = job;
  files.hidden = !job;
  if (!job) {
    files.replaceChildren();
    return;
  }
  const links = kExports[kind].map((output) => {
    const { name, blob } = job.outputs[output];
    const url = URL.createObjectURL(blob);
    job.urls.push(url); // let go with the file's other outputs
    const link = element('a', { href: url, download: name, dataset: { output } }, `${name} (${describeBytes(blob.size)})`);
    link.setAttribute('aria-label', `Download ${name} of ${job.file.name} (${describeBytes(blob.size)})`);
    return link;
  });
  files.replaceChildren(`The ${kind.toUpperCase()} of ${job.file.name} is ready, a click for each file: `,
    ...links.flatMap((link, at) => (at > 0 ? [' and ', link] : [link])));
}

// A pressed button of the toolbar turned over: gives its new state.
function flip(button) {
  const on = button.getAttribute('aria-pressed') !== 'true';
  button.setAttribute('aria-pressed', String(on));
  return on;
}

// `exports`: the note, the status line and the line of files of the export buttons, and
// exportMeshes(job, kind), which makes an export and downloads it, or gives true when its files
// are to be offered as links. Gives the function that brings the export buttons up to
// date with the file shown's meshes.
export function setUpViewTools(toolbar, panel, exports) {
  const { view } = panel;
  // The file whose export's links are offered under the view, if any.
  const offered = { files: exports.files, job: null };
  const refresh = () => refreshExports(toolbar, panel, exports, offered);
  panel.canvas.addEventListener('viewchange', refresh);
  toolbar.addEventListener('click', async (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    const { tool } = button.dataset;
    if (button.dataset.toggle) {
      view.set(button.dataset.toggle, flip(button));
    } else if (button.dataset.preset) {
      view.preset(button.dataset.preset);
    } else if (tool === 'fit') {
      view.fit();
    } else if (tool === 'snapshot') {
      downloadBlob(await view.snapshot(), `${shownBaseName(panel)}.png`);
    } else if (button.dataset.export) {
      const job = panel.shownJob;
      const kind = button.dataset.export;
      if (await exports.exportMeshes(job, kind) && panel.shownJob === job) offerFiles(offered, job, kind);
    } else if (tool === 'interact') {
      view.interact(flip(button));
    }
  });
  view.interact(false);
  panel.hint.textContent = hintText();
  matchMedia('(pointer: coarse)').addEventListener('change', () => {
    panel.hint.textContent = hintText();
  });
  return refresh;
}
