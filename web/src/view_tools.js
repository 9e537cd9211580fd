// The view's toolbar: toggles (edges, wireframe, axes), preset views, Fit, Interact (one finger
// to the view on touch screens), and the downloads of the file shown: a PNG snapshot of the view,
// and its meshes, the whole model as the converter wrote them (the OBJ with its MTL). A mesh that
// holds nothing (an STL of a drawing without faces) is not offered, and the note under the view,
// which describes the export buttons, says why.
import { downloadBlob, meshReason } from './downloads.js';
import { hintText, shownBaseName } from './view_panel.js';

// The files of each export button's download.
const kExports = { glb: ['glb'], obj: ['obj', 'mtl'], stl: ['stl'] };

// The export buttons follow the file shown: each is disabled while no drawing is shown (the
// toolbar's rule) or when its mesh holds nothing.
function followShownFile(toolbar, panel, note) {
  panel.canvas.addEventListener('viewchange', ({ detail }) => {
    const job = detail.state === 'shown' ? panel.shownJob : null;
    const reasons = [];
    for (const button of toolbar.querySelectorAll('button[data-export]')) {
      const reason = job?.outputs ? meshReason(job, button.dataset.export) : '';
      if (reason) {
        reasons.push(reason);
        button.setAttribute('aria-disabled', 'true');
      }
      button.dataset.unavailable = String(Boolean(reason));
    }
    note.hidden = reasons.length === 0;
    note.textContent = reasons.join(' ');
  });
}

// A pressed button of the toolbar turned over: gives its new state.
function flip(button) {
  const on = button.getAttribute('aria-pressed') !== 'true';
  button.setAttribute('aria-pressed', String(on));
  return on;
}

export function setUpViewTools(toolbar, panel, exportNote) {
  const { view } = panel;
  followShownFile(toolbar, panel, exportNote);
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
      const { outputs } = panel.shownJob;
      for (const kind of kExports[button.dataset.export]) downloadBlob(outputs[kind].blob, outputs[kind].name);
    } else if (tool === 'interact') {
      view.interact(flip(button));
    }
  });
  view.interact(false);
  panel.hint.textContent = hintText();
  matchMedia('(pointer: coarse)').addEventListener('change', () => {
    panel.hint.textContent = hintText();
  });
}
