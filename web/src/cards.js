// A file's card and its row in the list of files: its state, its progress, and once done its
// outputs to download, its entity counts and the first lines of its trace log and console
// listing, and its meshes, made when first asked for (mesh_controls.js). The job, one per file of
// the list, holds the card's parts.
import { countsSection, layersOf } from './counts.js';
import { announce, describeBytes, describeTime, element } from './dom.js';
import { addOutputLinks, probeOutputs } from './downloads.js';
import { showMeshButtons } from './mesh_controls.js';

// Why a file's Show button does nothing yet.
const kNotYet = 'Its view is not ready yet: the file is still converting or waiting.';

// The card of `file` and its row, added to `results` and to the list's `rows`; their details
// start open when `open`, and the short previews in them too when `previews`.
export function newJob(file, { results, rows, open, previews }) {
  const name = file.name;
  const card = element('article', { className: 'model', dataset: { model: name } });
  const progress = element('progress', { max: Math.max(file.size, 1), value: 0 });
  progress.setAttribute('aria-label', `Progress of ${name}`);
  const status = element('span', { className: 'status' }, 'waiting');
  const cancel = element('button', { type: 'button', className: 'button cancel' }, 'Cancel');
  cancel.setAttribute('aria-label', `Cancel ${name}`);
  const message = element('p', { className: 'message' });
  const links = element('p', { className: 'outputs' });
  const meshLinks = element('p', { className: 'outputs meshes', hidden: true }, 'Meshes for 3D tools: ');
  const details = element('details', { className: 'details', open });
  details.append(element('summary', {}, `Counts, trace log and console of ${name}`));
  card.append(
    element('h2', {}, name, ` (${describeBytes(file.size)})`),
    element('div', { className: 'progress' }, progress, ' ', status, ' ', cancel),
    message,
    links,
    meshLinks,
    details,
  );
  results.append(card);
  const stateCell = element('td', { className: 'state' }, 'waiting');
  const timeCell = element('td', { className: 'time' });
  const drawingCell = element('td', { className: 'drawing' });
  const showButton = element('button', { type: 'button', className: 'show', disabled: true, title: kNotYet }, 'Show');
  showButton.setAttribute('aria-label', `Show ${name} in the 3D view`);
  const row = element('tr', { dataset: { file: name } },
    element('th', { className: 'name', scope: 'row' }, name), element('td', {}, describeBytes(file.size)), stateCell, timeCell,
    drawingCell, element('td', {}, showButton));
  rows.append(row);
  const job = {
    file, card, row, stateCell, timeCell, drawingCell, showButton, progress, status, cancel, message, links, meshLinks, details,
    state: null, outputs: null, urls: [], shown: null, chosen: performance.now(), previews,
  };
  setState(job, 'waiting');
  return job;
}

function setState(job, state, text = state) {
  job.state = state;
  job.card.dataset.state = state;
  job.row.dataset.state = state;
  job.stateCell.textContent = text;
}

export function showStarted(job) {
  setState(job, 'converting', 'converting…');
  job.status.textContent = 'converting…';
}

export function showProgress(job, { scanned, size }) {
  job.progress.value = scanned;
  job.card.dataset.scanned = scanned;
  job.status.textContent = `${describeBytes(scanned)} of ${describeBytes(size)}`;
}

export function showCancelled(job) {
  job.cancel.remove();
  job.progress.remove();
  job.status.textContent = 'cancelled';
  job.message.textContent = 'Cancelled: nothing was kept of this file.';
  setState(job, 'cancelled');
}

export function showFailed(job, reason) {
  job.cancel.remove();
  job.status.textContent = 'failed';
  job.message.textContent =
    `The conversion of this file failed in the browser (${reason}). ` +
    'The page goes on working: you can convert the next file.';
  setState(job, 'failed');
  announce(`${job.file.name}: failed.`);
}

// A file in which the converter found no record: what it is, and why, by its size and where
// the converter finds records.
function noRecordsMessage({ size, scanStart, shortestModel }) {
  const why = size === 0 ? 'The file is empty.'
    : size < shortestModel ? `The file holds only ${size} bytes, and model records start after byte ${scanStart}.`
      : 'No byte of it starts a record: it is probably not a model file.';
  return `No model records found: the drawing is empty. ${why} Its outputs are still those of the command line.`;
}

// The first lines of an output, folded, and how many more it has.
function previewBlock(title, output, open) {
  const lines = output.preview.replace(/\r\n/g, '\n');
  const left = output.lines - output.previewLines;
  const details = element('details', { open: open && output.lines > 0 && output.lines <= 40 });
  details.append(
    element('summary', {}, `${title}: ${output.lines} lines, ${describeBytes(output.size)}`),
    element('pre', {}, lines),
    element('p', { className: 'left-out' }, left > 0 ? `${left} more lines not shown.` : 'All lines shown.'),
  );
  details.dataset.preview = title;
  details.dataset.linesLeftOut = left;
  return details;
}

// The converter's `done` message for the job: its outputs, counts and previews. The view's
// layers are kept in job.shown, for the geometry that follows.
export function showDone(job, data, pageMilliseconds) {
  const { card, message } = job;
  const name = job.file.name;
  job.cancel.remove();
  job.progress.value = job.progress.max;
  card.dataset.milliseconds = data.milliseconds;
  card.dataset.pageMilliseconds = pageMilliseconds;
  card.dataset.wasmBytes = data.memoryBytes;
  job.inMemory = data.inMemory;
  job.meshes = data.meshes;
  addOutputLinks(job, data.outputs, job.links);
  showMeshButtons(job);

  const { primitives, shownPrimitives } = data.view;
  const layers = layersOf(data.view.layerTable, data.view.kinds);
  job.shown = { layers, pieces: null, primitives, shownPrimitives };
  card.dataset.primitives = primitives;
  card.dataset.shownPrimitives = shownPrimitives;
  job.details.append(countsSection(name, layers, primitives, shownPrimitives), previewBlock('Trace log', data.outputs.trace, job.previews),
    previewBlock('Console', data.outputs.console, job.previews));
  const drawing = job.links.querySelector('a[data-output="dxf"]');
  job.drawingCell.append(element('a', { href: drawing.href, download: drawing.download, className: 'row-link' }, drawing.download));
  job.drawingCell.firstChild.setAttribute('aria-label', `Download ${drawing.download}, the drawing of ${name}`);
  probeOutputs(job);
  // The time the person waited: from choosing the file to its outputs here.
  const waited = performance.now() - job.chosen;
  card.dataset.waitedMilliseconds = waited;
  const time = describeTime(waited);
  job.timeCell.textContent = time;
  if (data.records === 0) {
    message.textContent = noRecordsMessage(data);
    card.dataset.records = 'none';
    job.status.textContent = 'no model records found';
    job.showButton.title = 'Nothing to show: no model records were found in this file.';
    setState(job, 'no-records', 'no model records');
    announce(`${name}: no model records found: the drawing is empty.`);
    return;
  }
  job.status.textContent = `done in ${time}`;
  setState(job, 'done');
  announce(`${name}: done in ${time}, ${drawing.download} ready.`);
}

// Takes the card and its row off the page.
export function removeCard(job) {
  job.card.remove();
  job.row.remove();
}
