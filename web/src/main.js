// The page: takes model files from the file input or a drop, converts them one after another,
// in the converter's worker (queue.js), and shows for each its state in the list of files, its
// entity counts (from the converter), the first lines of its trace log and console listing, and
// the three outputs to download (cards.js); Download all makes their zip (zip.js); the view
// shows the file last finished or chosen (view_panel.js).
import { newJob, removeCard, showCancelled, showDone, showFailed, showProgress, showStarted } from './cards.js';
import { announce } from './dom.js';
import { releaseOutputs } from './downloads.js';
import { openPageStorage } from './output_storage.js';
import { busy, cancel, clearQueue, createQueue, enqueue, stopAll } from './queue.js';
import { setUpTheme } from './theme.js';
import { createView } from './view.js';
import { clearPanel, completeView, createPanel, loseView, select, showHeldBack } from './view_panel.js';
import { setUpViewTools } from './view_tools.js';
import { buildZip, createZip, invalidateZip } from './zip.js';

// Cards past this many start folded: their counts and previews open on demand.
const kOpenCards = 5;
const kAddress = new URLSearchParams(location.search);
// Segments and faces the view keeps at most; a page address's ?view-budget=N sets it, and
// otherwise the converter keeps its own budget.
const kViewBudget = Number(kAddress.get('view-budget')) || null;
// Where the outputs are kept: as Blobs up to this many bytes for the whole list (more of them
// made chromium's store for Blobs fail in a private window: bench/RESULTS.md, "outputs past 256
// MiB in the page's storage"), the rest in a folder per file of the list in the page's storage.
// A page address's ?memory-budget=N sets another.
const kMemoryBudgetBytes = Number(kAddress.get('memory-budget') ?? 256 * 1024 * 1024);

// Opened as a file the browser runs no module script, so the notice that the page must be served
// stays; served, the page works and the notice goes.
if (location.protocol !== 'file:') document.getElementById('must-be-served').remove();

const byId = (id) => document.getElementById(id);
const results = byId('results');
const list = byId('list');
const rows = list.querySelector('tbody');
const allButton = byId('all');
const cancelAllButton = byId('cancel-all');
const clearButton = byId('clear');
const canvas = byId('view');
const panel = createPanel({
  view: createView(canvas, byId('legend')),
  canvas,
  section: byId('view-section'),
  note: byId('view-note'),
  hint: byId('view-hint'),
  rows,
  busy: () => busy(queue),
});
const zip = createZip({ link: byId('zip'), status: byId('zip-status'), button: allButton });
let cardsMade = 0;

function updateControls() {
  const { jobs } = queue;
  cancelAllButton.hidden = !busy(queue);
  clearButton.hidden = jobs.length === 0;
  list.hidden = jobs.length === 0;
  allButton.hidden = !jobs.some((job) => job.outputs);
}

const queue = createQueue({
  storage: openPageStorage(),
  viewBudget: kViewBudget,
  memoryBudget: kMemoryBudgetBytes,
  events: {
    started: showStarted,
    progress: showProgress,
    done: showDone,
    viewReady: (job) => completeView(panel, job),
    viewLost: (job) => loseView(panel, job),
    failed: showFailed,
    cancelled: showCancelled,
    changed: updateControls,
    idle: () => showHeldBack(panel),
  },
});

function addFiles(files) {
  const jobs = files.map((file) => {
    const job = newJob(file, { results, rows, open: cardsMade < kOpenCards });
    ++cardsMade;
    job.cancel.addEventListener('click', () => cancel(queue, job));
    job.showButton.addEventListener('click', () => select(panel, job));
    return job;
  });
  invalidateZip(zip);
  enqueue(queue, jobs);
}

// Forgets every file of the list: conversions stop, and every output is let go (its files
// removed from the page's storage, its Blobs released).
function clearList() {
  for (const job of clearQueue(queue)) {
    releaseOutputs(job);
    job.shown = null;
    removeCard(job);
  }
  cardsMade = 0;
  invalidateZip(zip);
  clearPanel(panel);
  announce('The list is cleared.');
  updateControls();
}

allButton.addEventListener('click', () => {
  buildZip(zip, queue.jobs).catch((error) => {
    zip.status.textContent = `The zip could not be made: ${error}`;
  });
});
cancelAllButton.addEventListener('click', () => {
  stopAll(queue);
  announce('All conversions cancelled.');
});
clearButton.addEventListener('click', clearList);
setUpViewTools(byId('view-tools'), panel);
setUpTheme(byId('theme'));

byId('files').addEventListener('change', (event) => {
  addFiles([...event.target.files]);
  event.target.value = '';
});
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  addFiles([...event.dataTransfer.files]);
});
