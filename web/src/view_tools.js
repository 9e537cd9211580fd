// The view's toolbar: toggles (edges, wireframe, axes), preset views, Fit, Interact (one finger
// to the view on touch screens), and the downloads of what the view shows: a PNG snapshot and
// the shown faces as a GLB or STL mesh.
import { GLTFExporter } from 'three/examples/jsm/exporters/GLTFExporter.js';
import { STLExporter } from 'three/examples/jsm/exporters/STLExporter.js';
import { downloadBlob } from './downloads.js';
import { hintText, shownBaseName } from './view_panel.js';

// A pressed button of the toolbar turned over: gives its new state.
function flip(button) {
  const on = button.getAttribute('aria-pressed') !== 'true';
  button.setAttribute('aria-pressed', String(on));
  return on;
}

export function setUpViewTools(toolbar, panel) {
  const { view } = panel;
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
    } else if (tool === 'glb') {
      const glb = await new GLTFExporter().parseAsync(view.exportMesh(), { binary: true });
      downloadBlob(new Blob([glb], { type: 'model/gltf-binary' }), `${shownBaseName(panel)}.glb`);
    } else if (tool === 'stl') {
      const stl = new STLExporter().parse(view.exportMesh(), { binary: true });
      downloadBlob(new Blob([stl], { type: 'model/stl' }), `${shownBaseName(panel)}.stl`);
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
