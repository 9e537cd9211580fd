// The list's files and the converter's worker they go to, one after another. The worker starts
// with the page, so that it is ready for the first file; after a Cancel or a failure it ends, and
// the next file starts a new one. What happens to a file is told to `events`:
//   started(job), progress(job, { scanned, size }), done(job, message, pageMilliseconds),
//   viewReady(job) (its view's geometry is all in job.geometry), viewLost(job),
//   failed(job, reason), cancelled(job), changed() (the queue moved), idle() (nothing left).
import { fromConverter, toConverter } from './messages.js';
import { removeFolders } from './output_storage.js';

// A file of at most this size is sent while a small one converts: it waits in the worker, so
// that the worker goes on at once while the page takes in the first one's outputs
// (bench/RESULTS.md, "outputs past 256 MiB in the page's storage": 200 files).
const kSentAheadBytes = 1024 * 1024;

// `storage`: a promise of the page's folder for outputs (or null); `viewBudget`: the view's
// budget the page names (or null for the converter's own); `memoryBudget`: the bytes of outputs
// the whole list keeps in memory at most.
export function createQueue({ storage, viewBudget, memoryBudget, events }) {
  const queue = {
    storage,
    viewBudget,
    memoryBudget,
    events,
    jobs: [], // every file of the list, in order
    waiting: [],
    // The files sent to the worker and not done, in order: the first converts.
    inFlight: [],
    // The files done whose view's geometry is still on its way (it follows the outputs), by id.
    awaitingView: new Map(),
    converter: null,
    filesSent: 0,
    foldersMade: 0,
  };
  startConverter(queue);
  return queue;
}

export function busy(queue) {
  return queue.inFlight.length > 0 || queue.waiting.length > 0;
}

export function enqueue(queue, jobs) {
  queue.jobs.push(...jobs);
  queue.waiting.push(...jobs);
  next(queue);
}

function startConverter(queue) {
  const worker = new Worker(new URL('./convert_worker.js', import.meta.url), { type: 'module' });
  queue.converter = worker;
  const { events } = queue;
  // A message about a file the queue has let go of (cancelled, or sent to a worker since ended)
  // is dropped.
  const about = (handle) => (data) => {
    const job = queue.inFlight.find((sent) => sent.id === data.id) ?? queue.awaitingView.get(data.id);
    if (worker === queue.converter && job) handle(job, data);
  };
  worker.onmessage = fromConverter.receiver({
    ready() {
      document.body.dataset.converter = 'ready';
    },
    started: about((job) => {
      job.started = performance.now();
      events.started(job);
    }),
    progress: about((job, data) => events.progress(job, data)),
    geometry: about((job, data) => job.geometry?.push(data)),
    view: about((job) => {
      queue.awaitingView.delete(job.id);
      events.viewReady(job);
    }),
    done: about((job, data) => {
      queue.inFlight.splice(queue.inFlight.indexOf(job), 1);
      queue.awaitingView.set(job.id, job);
      // From the worker's start on the file to its outputs back in the page.
      events.done(job, data, performance.now() - job.started);
      next(queue);
    }),
    failed: about((job, data) => lose(queue, job, data.message)),
    // Meshes are made by a worker of their own (mesh_maker.js).
    meshes() {
      throw new Error('the converter\'s worker made meshes unasked');
    },
  });
  worker.onerror = (event) => {
    event.preventDefault();
    if (worker !== queue.converter || queue.inFlight.length === 0) return;
    const reason = event.message || 'the worker stopped';
    lose(queue, queue.inFlight[0], /memory|OOM/i.test(reason) ? `out of memory: ${reason}` : reason);
  };
}

function replaceConverter(queue) {
  // A worker ended may not deliver what it sent last: the geometry of a file just done.
  for (const job of queue.awaitingView.values()) queue.events.viewLost(job);
  queue.awaitingView.clear();
  queue.converter.terminate();
  queue.converter = null;
  delete document.body.dataset.converter;
}

function next(queue) {
  const { waiting, inFlight } = queue;
  const small = (job) => job.file.size <= kSentAheadBytes;
  while (waiting.length > 0 && (inFlight.length === 0 || (inFlight.length === 1 && small(inFlight[0]) && small(waiting[0])))) {
    send(queue, waiting.shift());
  }
  queue.events.changed();
  if (inFlight.length === 0) queue.events.idle();
}

function send(queue, job) {
  if (!queue.converter) startConverter(queue);
  const worker = queue.converter;
  job.id = ++queue.filesSent;
  job.geometry = [];
  job.started = performance.now();
  queue.inFlight.push(job);
  queue.storage.then((pageFolder) => {
    if (worker !== queue.converter || !queue.inFlight.includes(job)) return; // cancelled meanwhile
    job.folder = pageFolder && `${pageFolder}/${++queue.foldersMade}`;
    const held = queue.jobs.reduce((sum, other) => sum + (other.inMemory ?? 0), 0);
    const memoryLeft = Math.max(0, queue.memoryBudget - held);
    toConverter.post(worker, 'convert', { id: job.id, file: job.file, viewBudget: queue.viewBudget, folder: job.folder, memoryLeft });
  });
}

// Removes the folders of these files from the page's storage, with their outputs there (their
// meshes' too).
function releaseFolders(some) {
  removeFolders(some.flatMap((job) => [job.folder, job.meshFolder]).filter(Boolean));
  for (const job of some) {
    job.folder = null;
    job.meshFolder = null;
  }
}

// The files sent to the worker after `job` go back to the head of the queue, for the next worker.
function takeBackAfter(queue, job) {
  const rest = queue.inFlight.filter((sent) => sent !== job);
  queue.inFlight = [];
  replaceConverter(queue);
  releaseFolders(rest);
  for (const sent of rest) sent.geometry = [];
  queue.waiting.unshift(...rest);
}

// The worker failed on `job`: it ends, and the files sent after it go to the next one.
function lose(queue, job, reason) {
  takeBackAfter(queue, job);
  releaseFolders([job]);
  queue.events.failed(job, reason);
  next(queue);
}

// A file not converted yet is let go of; one done or failed keeps what it has.
function markCancelled(queue, job) {
  releaseFolders([job]);
  if (job.state !== 'waiting' && job.state !== 'converting') return;
  job.geometry = null;
  queue.events.cancelled(job);
}

export function cancel(queue, job) {
  const waiting = queue.waiting.indexOf(job);
  if (waiting >= 0) queue.waiting.splice(waiting, 1);
  const sent = queue.inFlight.includes(job);
  if (sent) takeBackAfter(queue, job);
  markCancelled(queue, job);
  if (sent) next(queue);
  else queue.events.changed();
}

export function stopAll(queue) {
  const all = [...queue.inFlight, ...queue.waiting];
  queue.waiting.length = 0;
  if (queue.inFlight.length > 0) {
    queue.inFlight = [];
    replaceConverter(queue);
  }
  for (const job of all) markCancelled(queue, job);
  queue.events.changed();
}

// Forgets every file: conversions stop, and their folders go from the page's storage. Gives the
// files that were in the list.
export function clearQueue(queue) {
  stopAll(queue);
  const { jobs } = queue;
  releaseFolders(jobs);
  queue.jobs = [];
  return jobs;
}
