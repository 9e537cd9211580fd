// The page: takes model files from the file input or a drop, converts them one after another,
// in the converter's worker (queue.js), and shows for each its state in the list of files, its
// entity counts (from the converter), the first lines of its trace log and console listing, and
// the outputs to download (cards.js), and its meshes, made when first asked for
// (mesh_controls.js); Download all makes their zip (zip.js); the view shows the file last finished
// or chosen (view_panel.js).
import { newJob, removeCard, showCancelled, showDone, showFailed, showProgress, showStarted } from './cards.js';
import { announce, describeBytes } from './dom.js';
import { releaseOutputs } from './downloads.js';
import { exportMeshes, showMeshesBusy, showMeshesFailed, showMeshesMade } from './mesh_controls.js';
import { createMeshMaker, makeMeshes, stopMeshes } from './mesh_maker.js';
import { openPageStorage } from './output_storage.js';
import { busy, cancel, clearQueue, createQueue, enqueue, stopAll } from './queue.js';
import { createStatus, statusIdle, statusOutcome, statusProgress, statusStarted, statusSummary } from './status.js';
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
const moreCards = byId('more-cards');
const filesSection = byId('files-section');
const list = byId('list');
const filter = byId('list-filter');
const storageLine = byId('storage');
const rows = list.querySelector('tbody');
const allButton = byId('all');
const zipMeshes = byId('zip-meshes');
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
const status = createStatus(byId('status'));
let cardsMade = 0;

// The outputs the list holds, and how much of them is in the page's storage rather than memory.
function describeStorage(jobs) {
  let all = 0;
  let inMemory = 0;
  for (const job of jobs) {
    if (!job.outputs) continue;
    for (const { blob } of Object.values(job.outputs)) all += blob.size;
    inMemory += job.inMemory ?? 0;
  }
  storageLine.hidden = all === 0;
  storageLine.textContent = `The list's outputs take ${describeBytes(all)}` +
    (all > inMemory ? `, ${describeBytes(all - inMemory)} of them in the browser's storage for this page.` : ', in memory.');
  clearButton.textContent = all > 0 ? `Clear list (frees ${describeBytes(all)})` : 'Clear list';
}

// The list shows the files in the state the filter names (all of them by default); their cards
// too.
function applyFilter() {
  const wanted = filter.value === 'all' ? null : filter.value.split(' ');
  for (const job of queue.jobs) {
    const shown = !wanted || wanted.includes(job.state);
    job.row.hidden = !shown;
    job.card.hidden = !shown;
  }
}

function updateControls() {
  const { jobs } = queue;
  cancelAllButton.hidden = !busy(queue);
  clearButton.hidden = jobs.length === 0;
  filesSection.hidden = jobs.length === 0;
  allButton.hidden = !jobs.some((job) => job.outputs);
  zipMeshes.hidden = allButton.hidden;
  const summary = statusSummary(status, jobs);
  list.caption.textContent = jobs.length > 0 ? `Files: ${summary}` : 'Files';
  const folded = moreCards.querySelectorAll(':scope > article').length;
  moreCards.hidden = folded === 0;
  moreCards.querySelector('summary').textContent = `The cards of the other ${folded} files`;
  describeStorage(jobs);
  applyFilter();
}

const queue = createQueue({
  storage: openPageStorage(),
  viewBudget: kViewBudget,
  memoryBudget: kMemoryBudgetBytes,
  events: {
    started: (job) => {
      showStarted(job);
      statusStarted(status, job);
    },
    progress: (job, data) => {
      showProgress(job, data);
      statusProgress(status, job, data);
    },
    done: (job, data, pageMilliseconds) => {
      showDone(job, data, pageMilliseconds);
      statusOutcome(status, job);
    },
    viewReady: (job) => completeView(panel, job),
    viewLost: (job) => loseView(panel, job),
    failed: (job, reason) => {
      showFailed(job, reason);
      statusOutcome(status, job, reason);
    },
    cancelled: showCancelled,
    changed: updateControls,
    idle: () => {
      showHeldBack(panel);
      statusIdle(status);
    },
  },
});

// The meshes, made on demand; the card's buttons, the view's exports and the zip ask for them.
const meshMaker = createMeshMaker({
  queue,
  events: {
    busy: (job) => {
      showMeshesBusy(job);
      refreshExports();
    },
    made: (job, outputs) => {
      showMeshesMade(job, outputs);
      refreshExports();
      updateControls();
    },
    failed: (job, reason) => {
      showMeshesFailed(job, reason);
      refreshExports();
    },
  },
});
const refreshExports = setUpViewTools(byId('view-tools'), panel, {
  note: byId('export-note'),
  status: byId('export-status'),
  files: byId('export-files'),
  exportMeshes: (job, kind) => exportMeshes(meshMaker, job, kind),
});

function addFiles(files) {
  const jobs = files.map((file) => {
    // Past the first few, the cards go folded into one fold of their own: 200 files keep the page
    // a few screens tall.
    const open = cardsMade < kOpenCards;
    // A first file's short previews open; of a list, they wait to be opened.
    const job = newJob(file, { results: open ? results : moreCards, rows, open, previews: cardsMade === 0 && files.length === 1 });
    ++cardsMade;
    job.cancel.addEventListener('click', () => cancel(queue, job));
    job.showButton.addEventListener('click', () => select(panel, job));
    job.meshLinks.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-export]');
      if (button && button.getAttribute('aria-disabled') !== 'true') exportMeshes(meshMaker, job, button.dataset.export);
    });
    return job;
  });
  invalidateZip(zip);
  enqueue(queue, jobs);
}

// Forgets every file of the list: conversions stop, and every output is let go (its files
// removed from the page's storage, its Blobs released).
function clearList() {
  stopMeshes(meshMaker);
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

// The zip holds every drawing with its trace log and console listing, and the meshes chosen (an
// OBJ with its MTL).
function zipKinds() {
  const chosen = [...zipMeshes.querySelectorAll('input:checked')].map((box) => box.value);
  return ['dxf', 'trace', 'console', ...chosen.flatMap((kind) => (kind === 'obj' ? ['obj', 'mtl'] : [kind]))];
}

zipMeshes.addEventListener('change', () => invalidateZip(zip));
allButton.addEventListener('click', () => {
  buildZip(zip, queue.jobs, zipKinds(), (job) => makeMeshes(meshMaker, job)).catch((error) => {
    zip.status.textContent = `The zip could not be made: ${error}`;
  });
});
filter.addEventListener('change', applyFilter);
// Reloading or closing the page loses the results: the browser asks first.
window.addEventListener('beforeunload', (event) => {
  if (queue.jobs.some((job) => job.outputs)) event.preventDefault();
});
cancelAllButton.addEventListener('click', () => {
  stopAll(queue);
  announce('All conversions cancelled.');
});
clearButton.addEventListener('click', clearList);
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
