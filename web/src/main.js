// The page: takes model files from the file input or a drop, converts them one after another,
// in the converter's worker, and shows for each its drawing, entity counts, the first lines
// of its trace log and console listing, and the three outputs to download.
import { Zip, ZipDeflate, ZipPassThrough } from 'fflate';
import { createView } from './view.js';

const kPreviewLines = 1000;
// Drawings larger than this are not read back for the view: the reader holds the whole text
// and every entity in memory.
const kViewLimitBytes = 32 * 1024 * 1024;

// Opened as a file the browser runs no module script, so the notice that the page must be served
// stays; served, the page works and the notice goes.
if (location.protocol !== 'file:') document.getElementById('must-be-served').remove();

const results = document.getElementById('results');
const allLink = document.getElementById('all');
const viewNote = document.getElementById('view-note');
const view = createView(document.getElementById('view'), document.getElementById('legend'));

// The converter's worker, started with the page so that it is ready for the first file; after a
// Cancel or a failure it ends, and the next file starts a new one.
let converter = null;
function startConverter() {
  converter = new Worker(new URL('./convert_worker.js', import.meta.url), { type: 'module' });
  converter.onmessage = ({ data }) => {
    if (data.kind === 'ready') document.body.dataset.converter = 'ready';
  };
}
function replaceConverter() {
  converter.terminate();
  converter = null;
  delete document.body.dataset.converter;
}
startConverter();

const queue = [];
const finished = []; // { name, outputs: { dxf: {name, blob}, trace, console } }
let busy = false;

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

function addFiles(files) {
  for (const file of files) {
    const card = element('article', { className: 'model' });
    card.dataset.model = file.name;
    card.dataset.state = 'waiting';
    const progress = element('progress', { max: Math.max(file.size, 1), value: 0 });
    const status = element('span', { className: 'status' }, 'waiting');
    const cancel = element('button', { type: 'button', className: 'button cancel' }, 'Cancel');
    const message = element('p', { className: 'message' });
    card.append(
      element('h2', {}, file.name, ` (${describeBytes(file.size)})`),
      element('div', { className: 'progress' }, progress, ' ', status, ' ', cancel),
      message,
    );
    results.append(card);
    const job = { file, card, progress, status, cancel, message, worker: null };
    cancel.addEventListener('click', () => cancelJob(job));
    queue.push(job);
  }
  allLink.hidden = true;
  next();
}

function cancelJob(job) {
  const waiting = queue.indexOf(job);
  if (waiting >= 0) queue.splice(waiting, 1);
  if (job.worker) {
    job.worker = null;
    replaceConverter();
  }
  if (job.card.dataset.state !== 'waiting' && job.card.dataset.state !== 'converting') return;
  job.cancel.remove();
  job.status.textContent = 'cancelled';
  job.message.textContent = 'Cancelled: nothing was kept of this file.';
  job.card.dataset.state = 'cancelled';
  if (waiting < 0) {
    busy = false;
    next();
  }
}

function fail(job, reason) {
  job.cancel.remove();
  job.status.textContent = 'failed';
  job.message.textContent =
    `The conversion of this file failed in the browser (${reason}). ` +
    'The page goes on working: you can convert the next file.';
  job.card.dataset.state = 'failed';
  busy = false;
  next();
}

function next() {
  if (busy) return;
  const job = queue.shift();
  if (!job) {
    buildZip();
    return;
  }
  busy = true;
  job.card.dataset.state = 'converting';
  job.status.textContent = 'converting…';
  if (!converter) startConverter();
  const worker = converter;
  job.worker = worker;
  const started = performance.now();
  worker.onmessage = ({ data }) => {
    if (data.kind === 'ready') {
      document.body.dataset.converter = 'ready';
    } else if (data.kind === 'progress') {
      job.progress.value = data.scanned;
      job.card.dataset.scanned = data.scanned;
      job.status.textContent = `${describeBytes(data.scanned)} of ${describeBytes(data.size)}`;
    } else if (data.kind === 'done') {
      job.worker = null;
      // From the file handed to the worker to its outputs back in the page.
      job.card.dataset.pageMilliseconds = performance.now() - started;
      finish(job, data);
    } else {
      job.worker = null;
      replaceConverter();
      fail(job, data.message);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    job.worker = null;
    replaceConverter();
    const reason = event.message || 'the worker stopped';
    fail(job, /memory|OOM/i.test(reason) ? `out of memory: ${reason}` : reason);
  };
  worker.postMessage({ file: job.file });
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

function countsTable(layers) {
  const kinds = [...new Set(layers.flatMap((layer) => Object.keys(layer.counts)))].sort();
  const table = element('table', { className: 'counts' });
  table.append(element('tr', {}, element('th', {}, 'layer'), ...kinds.map((kind) => element('th', {}, kind))));
  const totals = {};
  for (const layer of layers) {
    table.append(
      element('tr', { dataset: { layer: layer.name } }, element('td', {}, layer.name), ...kinds.map((kind) => {
        totals[kind] = (totals[kind] ?? 0) + (layer.counts[kind] ?? 0);
        return element('td', { dataset: { kind } }, String(layer.counts[kind] ?? 0));
      })),
    );
  }
  table.append(
    element('tr', {}, element('th', {}, 'all'), ...kinds.map((kind) => element('th', {}, String(totals[kind])))),
  );
  return table;
}

function readBack(blob) {
  return new Promise((resolve) => {
    const worker = new Worker(new URL('./view_worker.js', import.meta.url), { type: 'module' });
    worker.onmessage = ({ data }) => {
      worker.terminate();
      resolve(data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      resolve({ kind: 'failed', message: event.message || 'the reader stopped' });
    };
    worker.postMessage({ blob });
  });
}

async function finish(job, data) {
  const { card, message } = job;
  job.cancel.remove();
  job.progress.value = job.progress.max;
  job.status.textContent = `converted in ${data.milliseconds.toFixed(0)} ms`;
  card.dataset.milliseconds = data.milliseconds;
  card.dataset.wasmBytes = data.memoryBytes;
  const names = { dxf: data.dxfName, trace: 'Dbg.txt', console: 'console.txt' };
  const links = element('p', { className: 'outputs' });
  for (const [output, name] of Object.entries(names)) {
    const link = element('a', { href: URL.createObjectURL(data.outputs[output].blob), download: name });
    link.dataset.output = output;
    link.textContent = `${name} (${describeBytes(data.outputs[output].size)})`;
    links.append(link);
  }
  const counts = element('div', { className: 'entities' });
  card.append(links, counts, previewBlock('Trace log', data.outputs.trace), previewBlock('Console', data.outputs.console));
  finished.push({
    name: job.file.name,
    outputs: Object.fromEntries(Object.entries(names).map(([o, n]) => [o, { name: n, blob: data.outputs[o].blob }])),
  });

  if (data.outputs.trace.size === 0) {
    message.textContent = noRecordsMessage(data.size);
    card.dataset.records = 'none';
    view.clear();
    viewNote.textContent = `${job.file.name}: no model records were found, so there is nothing to show.`;
  } else if (data.outputs.dxf.size > kViewLimitBytes) {
    counts.textContent = `The drawing (${describeBytes(data.outputs.dxf.size)}) is too large to read back in the page; download it to look at it.`;
    viewNote.textContent = `${job.file.name}: the drawing is too large to show here.`;
  } else {
    card.dataset.state = 'reading';
    const read = await readBack(data.outputs.dxf.blob);
    if (read.kind === 'done') {
      const show = () => {
        view.show(read.layers);
        viewNote.textContent = `Showing ${job.file.name}: drag to turn, scroll to zoom, right-drag to pan.`;
      };
      const showButton = element('button', { type: 'button', className: 'button show' }, 'Show in the 3D view');
      showButton.addEventListener('click', show);
      counts.append(element('h3', {}, 'Entities in the drawing, by kind and layer'), countsTable(read.layers), showButton);
      show();
    } else {
      counts.textContent = `The drawing could not be read back: ${read.message}`;
    }
  }
  job.status.textContent = `done in ${data.milliseconds.toFixed(0)} ms`;
  card.dataset.state = 'done';
  busy = false;
  next();
}

// The zip of every converted file's outputs, a folder per model. Built piece by piece from the
// outputs' Blobs into Blobs, so that neither side is ever held whole; large outputs are stored
// as they are, so that the page is not busy compressing them for long.
const kZipPieceBytes = 4 * 1024 * 1024;
const kDeflateLimitBytes = 8 * 1024 * 1024;
async function buildZip() {
  if (finished.length < 2) return;
  const parts = [];
  let pending = [];
  let pendingSize = 0;
  const zip = new Zip((error, chunk) => {
    if (error) return;
    pending.push(chunk);
    pendingSize += chunk.length;
    if (pendingSize >= kZipPieceBytes) {
      parts.push(new Blob(pending));
      pending = [];
      pendingSize = 0;
    }
  });
  const folders = new Map();
  for (const entry of finished) {
    let folder = entry.name;
    const seen = folders.get(folder) ?? 0;
    folders.set(folder, seen + 1);
    if (seen > 0) folder = `${folder} (${seen + 1})`;
    for (const output of Object.values(entry.outputs)) {
      const path = `${folder}/${output.name}`;
      const file = output.blob.size <= kDeflateLimitBytes ? new ZipDeflate(path, { level: 6 }) : new ZipPassThrough(path);
      zip.add(file);
      for (let offset = 0; offset < output.blob.size || offset === 0; offset += kZipPieceBytes) {
        const piece = new Uint8Array(await output.blob.slice(offset, offset + kZipPieceBytes).arrayBuffer());
        file.push(piece, offset + kZipPieceBytes >= output.blob.size);
      }
    }
  }
  zip.end();
  parts.push(new Blob(pending));
  if (queue.length > 0 || busy) return; // more files came meanwhile; the next idle time zips them
  if (allLink.href) URL.revokeObjectURL(allLink.href);
  allLink.href = URL.createObjectURL(new Blob(parts, { type: 'application/zip' }));
  allLink.dataset.files = finished.length;
  allLink.hidden = false;
}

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
