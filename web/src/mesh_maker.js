// The meshes of the list's files (GLB, OBJ with its MTL, STL), made when the page first needs them
// (an export of the view or of a card, or Download all with meshes chosen) in a pass of their own
// over the model, in a converter's worker of their own (convert_worker.js): the drawing and the
// view come as soon as they would without meshes, and the many files whose meshes nobody asks for
// never pay for them. A file's meshes are made once, one file at a time, and kept with its other
// outputs (in memory, or in the page's storage past the page's budget for memory, as those are).
// What happens is told to `events`: busy(job) (its meshes are being made), made(job, outputs)
// (they are in job.outputs, and job.meshes says what they hold), failed(job, reason) (kept in
// job.meshesFailure until the next try).
import { fromConverter, toConverter } from './messages.js';
import { removeFolders } from './output_storage.js';

// Past this much WebAssembly memory, which the layers of a large model grow and which cannot
// shrink, the meshes' worker ends once it has nothing more to make; the next request starts
// another.
const kKeptMemoryBytes = 256 * 1024 * 1024;

// `queue`: the list's queue (queue.js), for the page's storage, its budget for memory and the
// outputs its files hold already.
export function createMeshMaker({ queue, events }) {
  return { queue, events, worker: null, requests: [], current: null, sent: 0 };
}

// Resolves once the job's meshes are in job.outputs (at once when they are there already);
// rejects with the reason they could not be made, and may be asked again after.
export function makeMeshes(maker, job) {
  if (job.meshes.made) return Promise.resolve();
  if (!job.meshesMade) {
    job.meshesFailure = null;
    job.meshesMade = new Promise((resolve, reject) => maker.requests.push({ job, resolve, reject }));
    job.meshesMade.catch(() => {}); // told by the events, and each caller has the reason
    maker.events.busy(job);
    next(maker);
  }
  return job.meshesMade;
}

// Whether the job's meshes are being made, or waiting for another file's.
export function makingMeshes(job) {
  return Boolean(job.meshesMade) && !job.meshes.made;
}

function endWorker(maker) {
  maker.worker?.terminate();
  maker.worker = null;
}

// The worker sends nothing but its meshes or its failure.
const unexpected = (kind) => () => {
  throw new Error(`the meshes' worker sent "${kind}"`);
};

function startWorker(maker) {
  const worker = new Worker(new URL('./convert_worker.js', import.meta.url), { type: 'module' });
  maker.worker = worker;
  const handlers = Object.fromEntries(fromConverter.kinds.map((kind) => [kind, unexpected(kind)]));
  worker.onmessage = fromConverter.receiver({
    ...handlers,
    ready() {},
    meshes: (data) => finished(maker, worker, data),
    failed: ({ message }) => lost(maker, worker, message),
  });
  worker.onerror = (event) => {
    event.preventDefault();
    const reason = event.message || 'the worker stopped';
    lost(maker, worker, /memory|OOM/i.test(reason) ? `out of memory: ${reason}` : reason);
  };
}

function next(maker) {
  if (maker.current) return;
  const request = maker.requests.shift();
  if (!request) return;
  maker.current = request;
  request.id = ++maker.sent;
  if (!maker.worker) startWorker(maker);
  const { worker, queue } = maker;
  const { job } = request;
  queue.storage.then((pageFolder) => {
    if (worker !== maker.worker || maker.current !== request) return; // stopped meanwhile
    job.meshFolder = pageFolder && `${pageFolder}/meshes-${request.id}`;
    const held = queue.jobs.reduce((sum, other) => sum + (other.inMemory ?? 0), 0);
    const memoryLeft = Math.max(0, queue.memoryBudget - held);
    toConverter.post(worker, 'meshes', { id: request.id, file: job.file, folder: job.meshFolder, memoryLeft });
  });
}

// The request under way is over: the next goes on.
function settle(maker) {
  maker.current = null;
  next(maker);
}

function finished(maker, worker, data) {
  const request = maker.current;
  if (worker !== maker.worker || request?.id !== data.id) return;
  const { job } = request;
  if (!job.outputs) {
    // The file left the list meanwhile.
    removeFolders([job.meshFolder].filter(Boolean));
    job.meshesMade = null;
    request.reject(new Error('the file is no longer in the list'));
  } else {
    Object.assign(job.outputs, data.outputs);
    job.inMemory = (job.inMemory ?? 0) + data.inMemory;
    job.meshes = data.meshes;
    maker.events.made(job, data.outputs);
    request.resolve();
  }
  if (data.memoryBytes > kKeptMemoryBytes && maker.requests.length === 0) endWorker(maker);
  settle(maker);
}

// The worker failed on the request under way: it ends, and the requests after go to another.
function lost(maker, worker, reason) {
  const request = maker.current;
  if (worker !== maker.worker || !request) return;
  endWorker(maker);
  removeFolders([request.job.meshFolder].filter(Boolean));
  request.job.meshFolder = null;
  request.job.meshesFailure = reason;
  request.job.meshesMade = null; // to be asked again
  maker.events.failed(request.job, reason);
  request.reject(new Error(reason));
  settle(maker);
}

// Every request is let go of (the list is cleared): the meshes under way stop.
export function stopMeshes(maker) {
  const all = [maker.current, ...maker.requests].filter(Boolean);
  maker.requests = [];
  maker.current = null;
  endWorker(maker);
  for (const request of all) {
    request.job.meshesMade = null;
    request.reject(new Error('the list was cleared'));
  }
}
