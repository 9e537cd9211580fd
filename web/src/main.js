// The page: takes model files from the file input or a drop, converts them one after another,
// in the converter's worker, and shows for each its state in the list of files, its entity
// counts (from the converter), the first lines of its trace log and console listing, and the
// three outputs to download; the view shows the file last finished or chosen.
import { Zip, ZipDeflate, ZipPassThrough } from 'fflate';
import { GLTFExporter } from 'three/examples/jsm/exporters/GLTFExporter.js';
import { STLExporter } from 'three/examples/jsm/exporters/STLExporter.js';
import { openPageStorage, removeFolders } from './output_storage.js';
import { createView } from './view.js';

const kPreviewLines = 1000;
// Cards past this many start folded: their counts and previews open on demand.
const kOpenCards = 5;
// Count tables of more layers than this start folded.
const kOpenLayers = 100;
// Segments and faces the view draws at most (past it, an even sample); a page address's
// ?view-budget=N sets another.
const kViewBudget = Number(new URLSearchParams(location.search).get('view-budget')) || 1000000;

// Opened as a file the browser runs no module script, so the notice that the page must be served
// stays; served, the page works and the notice goes.
if (location.protocol !== 'file:') document.getElementById('must-be-served').remove();

const results = document.getElementById('results');
const list = document.getElementById('list');
const listBody = list.querySelector('tbody');
const allButton = document.getElementById('all');
const zipLink = document.getElementById('zip');
const zipStatus = document.getElementById('zip-status');
const cancelAllButton = document.getElementById('cancel-all');
const clearButton = document.getElementById('clear');
const announcer = document.getElementById('announce');
const viewSection = document.getElementById('view-section');
const viewNote = document.getElementById('view-note');
const viewHint = document.getElementById('view-hint');
const canvas = document.getElementById('view');
const view = createView(canvas, document.getElementById('legend'));

// The converter's worker, started with the page so that it is ready for the first file; after a
// Cancel or a failure it ends, and the next file starts a new one. Its messages name the file
// they are about.
let converter = null;
function startConverter() {
  const worker = new Worker(new URL('./convert_worker.js', import.meta.url), { type: 'module' });
  converter = worker;
  worker.onmessage = ({ data }) => {
    if (data.kind === 'ready') {
      document.body.dataset.converter = 'ready';
      return;
    }
    const job = inFlight.find((sent) => sent.id === data.id) ?? awaitingView.get(data.id);
    if (worker !== converter || !job) return;
    if (data.kind === 'started') {
      job.started = performance.now();
      setState(job, 'converting', 'converting…');
      job.status.textContent = 'converting…';
    } else if (data.kind === 'progress') {
      job.progress.value = data.scanned;
      job.card.dataset.scanned = data.scanned;
      job.status.textContent = `${describeBytes(data.scanned)} of ${describeBytes(data.size)}`;
    } else if (data.kind === 'geometry') {
      job.geometry?.push(data);
    } else if (data.kind === 'view') {
      awaitingView.delete(data.id);
      completeView(job);
    } else if (data.kind === 'done') {
      inFlight.splice(inFlight.indexOf(job), 1);
      // From the worker's start on the file to its outputs back in the page.
      job.card.dataset.pageMilliseconds = performance.now() - job.started;
      awaitingView.set(job.id, job);
      finish(job, data);
      next();
    } else {
      lose(job, data.message);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    if (worker !== converter || inFlight.length === 0) return;
    const reason = event.message || 'the worker stopped';
    lose(inFlight[0], /memory|OOM/i.test(reason) ? `out of memory: ${reason}` : reason);
  };
}
function replaceConverter() {
  // A worker ended may not deliver what it sent last: the geometry of a file just done.
  for (const job of awaitingView.values()) loseView(job);
  awaitingView.clear();
  converter.terminate();
  converter = null;
  delete document.body.dataset.converter;
}
startConverter();

// Where the outputs are kept: as Blobs up to this many bytes for the whole list (600 MiB of them
// made chromium's store for Blobs fail in a private window, 200 MiB did not), the rest in a
// folder per file of the list in the page's storage. A page address's ?memory-budget=N sets
// another.
const kMemoryBudgetBytes = Number(new URLSearchParams(location.search).get('memory-budget') ?? 256 * 1024 * 1024);
const storage = openPageStorage();
let foldersMade = 0;

let jobs = []; // every file of the list, in order
const queue = [];
// The files sent to the converter's worker and not done, in order: the first converts, and a
// small one after a small one waits in the worker, so that the worker goes on at once while the
// page takes in the first one's outputs (200 small files: about 11 ms of the worker's and 12 of
// the page's each, one after the other before).
let inFlight = [];
// The files done whose view's geometry is still on its way from the worker (it follows the
// outputs), by id.
const awaitingView = new Map();
const kSentAheadBytes = 1024 * 1024;
let filesSent = 0;
let shownJob = null;
let cardsMade = 0;

function element(tag, { dataset = {}, ...properties } = {}, ...children) {
  const node = Object.assign(document.createElement(tag), properties);
  Object.assign(node.dataset, dataset);
  node.append(...children);
  return node;
}

function describeBytes(count) {
  if (count < 1024) return `${count} bytes`;
  if (count < 1024 * 1024) return `${(count / 1024).toFixed(1)} KiB`;
  return `${(count / (1024 * 1024)).toFixed(1)} MiB`;
}

function noRecordsMessage(size) {
  if (size === 0) return 'The file is empty: no model records were found.';
  if (size <= 6002) {
    return `The file holds only ${size} bytes and model records start after byte 6000: no model records were found.`;
  }
  return 'Nothing to show: no model records were found in this file, so its drawing holds no entities.';
}

// Short status lines for screen readers; the cards themselves are not announced.
function announce(text) {
  announcer.textContent = text;
}

function setState(job, state, text = state) {
  job.card.dataset.state = state;
  job.row.dataset.state = state;
  job.stateCell.textContent = text;
}

function updateControls() {
  const active = inFlight.length > 0 || queue.length > 0;
  cancelAllButton.hidden = !active;
  clearButton.hidden = jobs.length === 0;
  list.hidden = jobs.length === 0;
  allButton.hidden = !jobs.some((job) => job.outputs);
}

function addFiles(files) {
  for (const file of files) {
    const name = file.name;
    const card = element('article', { className: 'model' });
    card.dataset.model = name;
    const progress = element('progress', { max: Math.max(file.size, 1), value: 0 });
    progress.setAttribute('aria-label', `Progress of ${name}`);
    const status = element('span', { className: 'status' }, 'waiting');
    const cancel = element('button', { type: 'button', className: 'button cancel' }, 'Cancel');
    cancel.setAttribute('aria-label', `Cancel ${name}`);
    const message = element('p', { className: 'message' });
    const links = element('p', { className: 'outputs' });
    const details = element('details', { className: 'details', open: cardsMade < kOpenCards });
    ++cardsMade;
    details.append(element('summary', {}, `Counts, trace log and console of ${name}`));
    card.append(
      element('h2', {}, name, ` (${describeBytes(file.size)})`),
      element('div', { className: 'progress' }, progress, ' ', status, ' ', cancel),
      message,
      links,
      details,
    );
    results.append(card);
    const stateCell = element('td', { className: 'state' }, 'waiting');
    const timeCell = element('td', { className: 'time' });
    const showButton = element('button', { type: 'button', className: 'show', disabled: true }, 'Show');
    showButton.setAttribute('aria-label', `Show ${name} in the 3D view`);
    const row = element('tr', { dataset: { file: name } },
      element('td', { className: 'name' }, name), element('td', {}, describeBytes(file.size)), stateCell, timeCell,
      element('td', {}, showButton));
    listBody.append(row);
    const job = { file, card, row, stateCell, timeCell, showButton, progress, status, cancel, message, links, details, worker: null, outputs: null, urls: [], shown: null };
    setState(job, 'waiting');
    cancel.addEventListener('click', () => cancelJob(job));
    showButton.addEventListener('click', () => select(job));
    jobs.push(job);
    queue.push(job);
  }
  invalidateZip();
  next();
}

// Removes the folders of these files from the page's storage, with their outputs there.
function releaseFolders(some) {
  removeFolders(some.map((job) => job.folder).filter(Boolean));
  for (const job of some) job.folder = null;
}

// The files sent to the worker after `job` go back to the head of the queue, for the next worker.
function takeBackAfter(job) {
  const rest = inFlight.filter((sent) => sent !== job);
  inFlight = [];
  replaceConverter();
  releaseFolders(rest);
  for (const sent of rest) sent.geometry = [];
  queue.unshift(...rest);
}

function markCancelled(job) {
  releaseFolders([job]);
  const { state } = job.card.dataset;
  if (state !== 'waiting' && state !== 'converting') return;
  job.cancel.remove();
  job.progress.remove();
  job.status.textContent = 'cancelled';
  job.message.textContent = 'Cancelled: nothing was kept of this file.';
  job.geometry = null;
  setState(job, 'cancelled');
}

function cancelJob(job) {
  const waiting = queue.indexOf(job);
  if (waiting >= 0) queue.splice(waiting, 1);
  const sent = inFlight.includes(job);
  if (sent) takeBackAfter(job);
  markCancelled(job);
  if (sent) next();
  else updateControls();
}

function stopAll() {
  const all = [...inFlight, ...queue];
  queue.length = 0;
  if (inFlight.length > 0) {
    inFlight = [];
    replaceConverter();
  }
  for (const job of all) markCancelled(job);
  updateControls();
}

function cancelAll() {
  stopAll();
  announce('All conversions cancelled.');
}

// The worker failed on `job`: it ends, and the files sent after it go to the next one.
function lose(job, reason) {
  takeBackAfter(job);
  fail(job, reason);
}

function fail(job, reason) {
  releaseFolders([job]);
  job.cancel.remove();
  job.status.textContent = 'failed';
  job.message.textContent =
    `The conversion of this file failed in the browser (${reason}). ` +
    'The page goes on working: you can convert the next file.';
  setState(job, 'failed');
  announce(`${job.file.name}: failed.`);
  next();
}

function next() {
  const small = (job) => job.file.size <= kSentAheadBytes;
  while (queue.length > 0 && (inFlight.length === 0 || (inFlight.length === 1 && small(inFlight[0]) && small(queue[0])))) {
    send(queue.shift());
  }
  updateControls();
  if (inFlight.length === 0 && pendingShow) scheduleShow(pendingShow);
}

function send(job) {
  if (!converter) startConverter();
  const worker = converter;
  job.id = ++filesSent;
  job.geometry = [];
  job.started = performance.now();
  inFlight.push(job);
  storage.then((pageFolder) => {
    if (worker !== converter || !inFlight.includes(job)) return; // cancelled meanwhile
    job.folder = pageFolder && `${pageFolder}/${++foldersMade}`;
    const held = jobs.reduce((sum, other) => sum + (other.inMemory ?? 0), 0);
    const memoryLeft = Math.max(0, kMemoryBudgetBytes - held);
    worker.postMessage({ id: job.id, file: job.file, viewBudget: kViewBudget, folder: job.folder, memoryLeft });
  });
}

function previewBlock(title, output) {
  const lines = output.preview.replace(/\r\n/g, '\n');
  const shown = Math.min(output.lines, kPreviewLines);
  const left = output.lines - shown;
  const details = element('details', { open: output.lines > 0 && output.lines <= 40 });
  details.append(
    element('summary', {}, `${title}: ${output.lines} lines, ${describeBytes(output.size)}`),
    element('pre', {}, lines),
    element('p', { className: 'left-out' }, left > 0 ? `${left} more lines not shown.` : 'All lines shown.'),
  );
  details.dataset.preview = title;
  details.dataset.linesLeftOut = left;
  return details;
}

// The table of the counts by kind and layer. Thousands of layers (the dense workload has 18,000)
// took 280 ms to lay out at once: rows past the first slice are added a slice per frame. The
// table says `data-complete` once every row is in.
const kRowsSliceMilliseconds = 12;

function countsTable(layers) {
  const kinds = [...new Set(layers.flatMap((layer) => Object.keys(layer.counts)))].sort();
  const table = element('table', { className: 'counts' });
  table.append(element('tr', {}, element('th', {}, 'layer'), ...kinds.map((kind) => element('th', {}, kind))));
  const totals = {};
  const addRows = (from) => {
    const started = performance.now();
    let at = from;
    for (; at < layers.length && performance.now() - started < kRowsSliceMilliseconds; ++at) {
      const layer = layers[at];
      table.append(
        element('tr', { dataset: { layer: layer.name } }, element('td', {}, layer.name), ...kinds.map((kind) => {
          totals[kind] = (totals[kind] ?? 0) + (layer.counts[kind] ?? 0);
          return element('td', { dataset: { kind } }, String(layer.counts[kind] ?? 0));
        })),
      );
    }
    if (at < layers.length) {
      requestAnimationFrame(() => {
        if (table.isConnected) addRows(at);
      });
      return;
    }
    table.append(
      element('tr', {}, element('th', {}, 'all'), ...kinds.map((kind) => element('th', {}, String(totals[kind])))),
    );
    table.dataset.complete = 'true';
  };
  addRows(0);
  return table;
}

function percent(share) {
  return share >= 0.1 ? `${(share * 100).toFixed(0)} %` : `${(share * 100).toFixed(2)} %`;
}

// The layers, { name, counts: { kind: count } } each, from the converter's table of them (a name
// and the counts of LINE, 3DFACE and POLYLINE, four numbers a layer).
const kKinds = ['LINE', '3DFACE', 'POLYLINE'];
function layersOf(table) {
  const layers = new Array(table.length / 4);
  for (let layer = 0; layer < layers.length; ++layer) {
    const counts = {};
    kKinds.forEach((kind, index) => {
      const value = table[layer * 4 + 1 + index];
      if (value > 0) counts[kind] = value;
    });
    layers[layer] = { name: String(table[layer * 4]), counts };
  }
  return layers;
}

function finish(job, data) {
  const { card, message } = job;
  const name = job.file.name;
  job.cancel.remove();
  job.progress.value = job.progress.max;
  card.dataset.milliseconds = data.milliseconds;
  card.dataset.wasmBytes = data.memoryBytes;
  const names = { dxf: data.dxfName, trace: 'Dbg.txt', console: 'console.txt' };
  job.inMemory = data.inMemory;
  job.outputs = {};
  for (const [output, fileName] of Object.entries(names)) {
    const url = URL.createObjectURL(data.outputs[output].blob);
    job.urls.push(url);
    job.outputs[output] = { name: fileName, blob: data.outputs[output].blob };
    const link = element('a', { href: url, download: fileName });
    link.dataset.output = output;
    link.textContent = `${fileName} (${describeBytes(data.outputs[output].size)})`;
    link.setAttribute('aria-label', `Download ${fileName} of ${name} (${describeBytes(data.outputs[output].size)})`);
    job.links.append(link);
  }
  const counts = element('div', { className: 'entities' });
  job.details.append(counts, previewBlock('Trace log', data.outputs.trace), previewBlock('Console', data.outputs.console));

  // The view's layers (with their counts); the geometry the converter kept of them follows.
  const { primitives, shownPrimitives } = data.view;
  const layers = layersOf(data.view.layerTable);
  job.shown = { layers, pieces: null, primitives, shownPrimitives };
  card.dataset.primitives = primitives;
  card.dataset.shownPrimitives = shownPrimitives;

  if (data.outputs.trace.size === 0) {
    message.textContent = noRecordsMessage(data.size);
    card.dataset.records = 'none';
  }
  if (layers.length > kOpenLayers) {
    // A long table is made only when its fold is opened.
    const totals = {};
    for (const layer of layers) for (const [kind, count] of Object.entries(layer.counts)) totals[kind] = (totals[kind] ?? 0) + count;
    const all = element('details', { className: 'all-layers' });
    all.append(element('summary', {}, `By layer: ${layers.length} layers`));
    all.addEventListener('toggle', () => {
      if (all.open && !all.querySelector('table')) all.append(countsTable(layers));
    });
    counts.append(element('h3', {}, 'Entities in the drawing, by kind and layer'),
      element('p', { className: 'totals' }, Object.entries(totals).sort().map(([kind, count]) => `${kind} ${count}`).join(', ')), all);
  } else if (layers.length > 0) {
    counts.append(element('h3', {}, 'Entities in the drawing, by kind and layer'), countsTable(layers));
  }
  if (layers.length > 0) {
    if (shownPrimitives < primitives) {
      counts.append(element('p', { className: 'share' },
        `The view shows an even sample: ${shownPrimitives} of ${primitives} segments and faces (${percent(shownPrimitives / primitives)}).`));
    }
  } else {
    counts.append(element('p', {}, 'The drawing holds no entities.'));
  }
  probeOutputs(job);
  const time = `${data.milliseconds.toFixed(0)} ms`;
  job.status.textContent = `done in ${time}`;
  job.timeCell.textContent = time;
  setState(job, 'done');
  announce(`${name}: done in ${time}.`);
}

// The view's geometry is all here: the file can be shown.
function completeView(job) {
  if (!job.shown || !job.geometry) return; // cleared or taken back meanwhile
  job.shown.pieces = job.geometry;
  job.geometry = null;
  if (job.shown.layers.length > 0) job.showButton.disabled = false;
  scheduleShow(job);
}

function loseView(job) {
  if (!job.shown) return;
  job.geometry = null;
  job.shown = { ...job.shown, pieces: [], lost: true };
  job.showButton.disabled = false;
  scheduleShow(job);
}

// The browser may fail to keep an output whole (its storage for Blobs is full, as can happen with
// outputs of hundreds of MiB in a private window): its last byte is read back at once, so that
// the card says so instead of offering a download that fails. Not for small outputs, which
// cannot fill that storage, and whose probes cost the page's thread 2 ms a file.
const kProbeFromBytes = 1024 * 1024;
async function probeOutputs(job) {
  const lost = [];
  let reason = '';
  for (const link of job.links.querySelectorAll('a[data-output]')) {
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

// The view follows the file last finished, once the queue is empty (or at most every half
// second while it is not), so that a run of small files does not rebuild it for each.
const kShowEveryMilliseconds = 500;
let pendingShow = null;
let lastShown = -Infinity;
function scheduleShow(job) {
  pendingShow = job;
  if (inFlight.length > 0 || queue.length > 0) {
    if (performance.now() - lastShown < kShowEveryMilliseconds) return;
  }
  requestAnimationFrame(() => {
    if (!pendingShow) return;
    const latest = pendingShow;
    pendingShow = null;
    lastShown = performance.now();
    showJob(latest);
  });
}

function hint() {
  return matchMedia('(pointer: coarse)').matches
    ? 'Swipe to scroll the page; two fingers turn the model and pinch to zoom (or tap Interact to turn it with one).'
    : 'Drag to turn, scroll to zoom, right-drag to pan; on the view, arrows turn, Shift+arrows pan, + and - zoom, F or 0 fits.';
}

async function showJob(job) {
  if (!job.card.isConnected) return;
  shownJob = job;
  for (const row of listBody.children) row.classList.toggle('selected', row === job.row);
  const name = job.file.name;
  // Shown as soon as its geometry is here.
  if (job.shown && !job.shown.pieces) return;
  if (job.shown?.lost) {
    view.clear();
    canvas.dataset.shows = name;
    viewNote.textContent = `${name}: the view was lost when the conversions were stopped; convert the file again to see it.`;
    return;
  }
  if (!job.shown || job.shown.layers.length === 0) {
    view.clear();
    canvas.dataset.shows = name;
    viewNote.textContent = job.card.dataset.records === 'none'
      ? `${name}: no model records were found, so there is nothing to show.`
      : `${name}: the drawing holds no entities, so there is nothing to show.`;
    return;
  }
  const { primitives, shownPrimitives } = job.shown;
  viewNote.textContent = `Building the view of ${name}…`;
  canvas.dataset.shows = name;
  const built = await view.show(job.shown);
  if (!built || shownJob !== job) return;
  // Less what the view leaves out of the converter's sample, so that each frame draws quickly.
  const drawn = shownPrimitives - (built.all - built.kept);
  canvas.dataset.drawnPrimitives = drawn;
  viewNote.textContent = drawn < primitives
    ? `Showing ${name}: an even sample of ${percent(drawn / primitives)} of its segments and faces (${drawn} of ${primitives}).`
    : `Showing ${name}.`;
  viewHint.textContent = hint();
}

function select(job) {
  showJob(job);
  viewSection.scrollIntoView({ block: 'start' });
  canvas.focus({ preventScroll: true });
}

// The zip of every converted file's outputs, a folder per model, made when asked for. The zip
// is a Blob put together from its headers and from the outputs' own Blobs, each whole, so no
// output is copied: each is read once, a piece at a time, for its checksum only. Not slices of
// them: chromium copies the bytes of a slice of a Blob held in memory, and the zip of 280 MiB of
// outputs so held then failed with NotReadableError. Small outputs are compressed (their
// compressed bytes are new, and few).
const kZipPieceBytes = 4 * 1024 * 1024;
const kDeflateLimitBytes = 1024 * 1024;
let zipRun = 0;

function invalidateZip() {
  ++zipRun;
  if (zipLink.href) URL.revokeObjectURL(zipLink.href);
  zipLink.removeAttribute('href');
  zipLink.hidden = true;
  zipStatus.hidden = true;
  allButton.disabled = false;
}

async function buildZip() {
  const run = ++zipRun;
  const entries = jobs.filter((job) => job.outputs);
  const total = entries.reduce((sum, job) => sum + Object.values(job.outputs).reduce((s, o) => s + o.blob.size, 0), 0);
  allButton.disabled = true;
  zipStatus.hidden = false;
  zipStatus.dataset.state = 'building';
  zipStatus.textContent = `Making the zip of ${entries.length} files: 0 %`;
  const parts = [];
  let zipError = null;
  // Pieces of an output pushed as they are: the zip takes the output's whole Blob for its first
  // piece instead, and nothing for the others.
  const stand = new Map();
  const zip = new Zip((error, chunk) => {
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
    const folders = new Map();
    let done = 0;
    let lastShown = 0;
    for (const job of entries) {
      let folder = job.file.name;
      const seen = folders.get(folder) ?? 0;
      folders.set(folder, seen + 1);
      if (seen > 0) folder = `${folder} (${seen + 1})`;
      for (const output of Object.values(job.outputs)) {
        const { blob } = output;
        const path = `${folder}/${output.name}`;
        const stored = blob.size > kDeflateLimitBytes;
        const file = stored ? new ZipPassThrough(path) : new ZipDeflate(path, { level: 6 });
        zip.add(file);
        // One piece at a time, in order: the next is read only when this one is in.
        for (let offset = 0; offset < blob.size || offset === 0; offset += kZipPieceBytes) {
          const end = Math.min(blob.size, offset + kZipPieceBytes);
          let piece;
          try {
            piece = new Uint8Array(await blob.slice(offset, end).arrayBuffer());
          } catch (error) {
            throw new Error(`${path} could not be read back at byte ${offset} (${error.name}: ${error.message})`);
          }
          if (run !== zipRun) return;
          if (stored) stand.set(piece, offset === 0 ? blob : null);
          file.push(piece, end >= blob.size);
          if (zipError) throw zipError;
          done += end - offset;
          if (performance.now() - lastShown > 100) {
            lastShown = performance.now();
            zipStatus.textContent = `Making the zip of ${entries.length} files: ${total ? Math.floor((100 * done) / total) : 100} %`;
          }
        }
      }
    }
    zip.end();
    if (zipError) throw zipError;
  } catch (error) {
    if (run !== zipRun) return;
    zipStatus.dataset.state = 'failed';
    zipStatus.textContent = `The zip could not be made: ${error && error.message ? error.message : error}. ` +
      'The download links shown on the cards still work.';
    announce('The zip could not be made.');
    allButton.disabled = false;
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
  zipLink.click();
}

// Forgets every file of the list: conversions stop, and every output is let go (its files
// removed from the page's storage, its Blobs released).
function clearList() {
  stopAll();
  releaseFolders(jobs);
  for (const job of jobs) {
    for (const url of job.urls) URL.revokeObjectURL(url);
    job.urls = [];
    job.outputs = null;
    job.shown = null;
    job.card.remove();
    job.row.remove();
  }
  jobs = [];
  cardsMade = 0;
  shownJob = null;
  invalidateZip();
  view.clear();
  delete canvas.dataset.shows;
  viewNote.textContent = 'Choose a model file to see its drawing here.';
  announce('The list is cleared.');
  updateControls();
}

allButton.addEventListener('click', () => {
  buildZip().catch((error) => {
    zipStatus.textContent = `The zip could not be made: ${error}`;
  });
});
cancelAllButton.addEventListener('click', cancelAll);
clearButton.addEventListener('click', clearList);

function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = element('a', { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function baseName() {
  return (shownJob?.file.name ?? 'view').replace(/\.[^.]*$/, '');
}

// The view's toolbar.
document.getElementById('view-tools').addEventListener('click', async (event) => {
  const button = event.target.closest('button');
  if (!button) return;
  if (button.dataset.toggle) {
    const on = button.getAttribute('aria-pressed') !== 'true';
    button.setAttribute('aria-pressed', String(on));
    view.set(button.dataset.toggle, on);
  } else if (button.dataset.preset) {
    view.preset(button.dataset.preset);
  } else if (button.dataset.tool === 'fit') {
    view.fit();
  } else if (button.dataset.tool === 'snapshot') {
    download(await view.snapshot(), `${baseName()}.png`);
  } else if (button.dataset.tool === 'glb') {
    const glb = await new GLTFExporter().parseAsync(view.exportMesh(), { binary: true });
    download(new Blob([glb], { type: 'model/gltf-binary' }), `${baseName()}.glb`);
  } else if (button.dataset.tool === 'stl') {
    const stl = new STLExporter().parse(view.exportMesh(), { binary: true });
    download(new Blob([stl], { type: 'model/stl' }), `${baseName()}.stl`);
  } else if (button.dataset.tool === 'interact') {
    const on = button.getAttribute('aria-pressed') !== 'true';
    button.setAttribute('aria-pressed', String(on));
    view.interact(on);
  }
});
view.interact(false);
viewHint.textContent = hint();
matchMedia('(pointer: coarse)').addEventListener('change', () => {
  viewHint.textContent = hint();
});

// The theme: the system's, unless the user chose one (kept in local storage).
const themeButton = document.getElementById('theme');
function storedTheme() {
  try {
    return localStorage.getItem('quelmor-theme');
  } catch {
    return null;
  }
}
function applyTheme() {
  const chosen = storedTheme();
  const dark = chosen ? chosen === 'dark' : matchMedia('(prefers-color-scheme: dark)').matches;
  document.documentElement.dataset.theme = dark ? 'dark' : 'light';
  themeButton.setAttribute('aria-pressed', String(dark));
}
themeButton.addEventListener('click', () => {
  const dark = document.documentElement.dataset.theme !== 'dark';
  try {
    localStorage.setItem('quelmor-theme', dark ? 'dark' : 'light');
  } catch {
    // Without storage the choice lasts as long as the page.
  }
  document.documentElement.dataset.theme = dark ? 'dark' : 'light';
  themeButton.setAttribute('aria-pressed', String(dark));
});
matchMedia('(prefers-color-scheme: dark)').addEventListener('change', applyTheme);
applyTheme();

document.getElementById('files').addEventListener('change', (event) => {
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
