// The page's 3D view section: which file it shows and the lines about it. It follows the file last
// finished, once the queue is empty (or at most every half second while it is not), so that a
// run of small files does not rebuild it for each; a file's Show button shows that file.
import { percent } from './dom.js';

const kShowEveryMilliseconds = 500;

// `view` the 3D view (view.js) on `canvas`; `note` and `hint` its lines; `rows` the list's rows
// (the shown file's is marked); `busy()` whether files are still converting or waiting.
export function createPanel({ view, canvas, section, note, hint, rows, busy }) {
  return { view, canvas, section, note, hint, rows, busy, shownJob: null, pendingShow: null, lastShown: -Infinity };
}

export function hintText() {
  return matchMedia('(pointer: coarse)').matches
    ? 'Swipe to scroll the page; two fingers turn the model and pinch to zoom (or tap Interact to turn it with one).'
    : 'Drag to turn, scroll to zoom, right-drag to pan; on the view, arrows turn, Shift+arrows pan, + and - zoom, F or 0 fits.';
}

function scheduleShow(panel, job) {
  panel.pendingShow = job;
  if (panel.busy() && performance.now() - panel.lastShown < kShowEveryMilliseconds) return;
  requestAnimationFrame(() => {
    if (!panel.pendingShow) return;
    const latest = panel.pendingShow;
    panel.pendingShow = null;
    panel.lastShown = performance.now();
    showJob(panel, latest);
  });
}

// Nothing converts: a file held back from the view is shown now.
export function showHeldBack(panel) {
  if (panel.pendingShow) scheduleShow(panel, panel.pendingShow);
}

// The view's geometry of the job is all here: the file can be shown.
export function completeView(panel, job) {
  if (!job.shown || !job.geometry) return; // cleared or taken back meanwhile
  job.shown.pieces = job.geometry;
  job.geometry = null;
  if (job.shown.layers.length > 0) job.showButton.disabled = false;
  scheduleShow(panel, job);
}

// The job's geometry was lost with the worker that had it.
export function loseView(panel, job) {
  if (!job.shown) return;
  job.geometry = null;
  job.shown = { ...job.shown, pieces: [], lost: true };
  job.showButton.disabled = false;
  scheduleShow(panel, job);
}

function showNothing(panel, name, text) {
  panel.view.clear();
  panel.canvas.dataset.shows = name;
  panel.note.textContent = text;
}

async function showJob(panel, job) {
  if (!job.card.isConnected) return;
  const { view, canvas, note } = panel;
  panel.shownJob = job;
  for (const row of panel.rows.children) row.classList.toggle('selected', row === job.row);
  const name = job.file.name;
  // Shown as soon as its geometry is here.
  if (job.shown && !job.shown.pieces) return;
  if (job.shown?.lost) {
    showNothing(panel, name, `${name}: the view was lost when the conversions were stopped; convert the file again to see it.`);
    return;
  }
  if (!job.shown || job.shown.layers.length === 0) {
    showNothing(panel, name, job.card.dataset.records === 'none'
      ? `${name}: no model records were found, so there is nothing to show.`
      : `${name}: the drawing holds no entities, so there is nothing to show.`);
    return;
  }
  const { primitives, shownPrimitives } = job.shown;
  note.textContent = `Building the view of ${name}…`;
  canvas.dataset.shows = name;
  const built = await view.show(job.shown);
  if (!built || panel.shownJob !== job) return;
  // Less what the view leaves out of the converter's sample, so that each frame draws quickly.
  const drawn = shownPrimitives - (built.all - built.kept);
  canvas.dataset.drawnPrimitives = drawn;
  note.textContent = drawn < primitives
    ? `Showing ${name}: an even sample of ${percent(drawn / primitives)} of its segments and faces (${drawn} of ${primitives}).`
    : `Showing ${name}.`;
  panel.hint.textContent = hintText();
}

// The job's Show button: the view shows it, and comes into sight with the focus.
export function select(panel, job) {
  showJob(panel, job);
  panel.section.scrollIntoView({ block: 'start' });
  panel.canvas.focus({ preventScroll: true });
}

// The list was cleared: the view shows nothing.
export function clearPanel(panel) {
  panel.shownJob = null;
  panel.view.clear();
  delete panel.canvas.dataset.shows;
  panel.note.textContent = 'Choose a model file to see its drawing here.';
}

// The name of the file shown, for the names of what the toolbar downloads.
export function shownBaseName(panel) {
  return (panel.shownJob?.file.name ?? 'view').replace(/\.[^.]*$/, '');
}
