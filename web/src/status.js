// The status strip beside the view, where a person looks first, at a desk or on a phone: the
// file being converted with a bar of the bytes read of it, then the outcome of the file last
// finished ("NAME.dxf ready" with its download, no model records, or the failure and its
// reason), and a summary of the list. It is not a live region: the page's one live region
// (dom.js, announce) speaks for it.
import { describeBytes, element, formatCount } from './dom.js';

// The summary's words for each state, in the order they are listed.
const kStates = [
  ['done', 'done'],
  ['no-records', 'without model records'],
  ['failed', 'failed'],
  ['cancelled', 'cancelled'],
  ['converting', 'converting'],
  ['waiting', 'waiting'],
];

export function createStatus(root) {
  const file = root.querySelector('.status-file');
  const progress = root.querySelector('progress');
  const outcome = root.querySelector('.status-outcome');
  const summary = root.querySelector('.status-summary');
  return { root, file, progress, outcome, summary, current: null };
}

export function statusStarted(status, job) {
  status.current = job;
  status.root.dataset.state = 'converting';
  status.file.textContent = `Converting ${job.file.name}`;
  status.progress.hidden = false;
  status.progress.max = Math.max(job.file.size, 1);
  status.progress.value = 0;
  status.progress.setAttribute('aria-valuetext', `0 of ${describeBytes(job.file.size)} read`);
}

export function statusProgress(status, job, { scanned, size }) {
  if (status.current !== job) return;
  status.progress.value = scanned;
  const read = `${describeBytes(scanned)} of ${describeBytes(size)} read`;
  status.progress.setAttribute('aria-valuetext', read);
  status.file.textContent = `Converting ${job.file.name}: ${read}`;
}

// Nothing converts any more: the bar goes.
export function statusIdle(status) {
  status.current = null;
  status.progress.hidden = true;
  if (status.root.dataset.state === 'converting') {
    status.root.dataset.state = 'idle';
    status.file.textContent = 'Nothing left to convert.';
  }
}

// The outcome of a file just finished (its state set by its card): its drawing ready, no model
// records in it, or its failure with the reason.
export function statusOutcome(status, job, reason = '') {
  const name = job.file.name;
  status.outcome.dataset.state = job.state;
  if (job.state === 'done') {
    const drawing = job.links.querySelector('a[data-output="dxf"]');
    const link = element('a', { href: drawing.href, download: drawing.download, className: 'button' },
      `Download ${drawing.download}`);
    status.outcome.replaceChildren(element('span', {}, `${drawing.download} ready. `), link);
  } else if (job.state === 'no-records') {
    status.outcome.replaceChildren(`${name}: no model records found: the drawing is empty.`);
  } else if (job.state === 'failed') {
    status.outcome.replaceChildren(`${name} failed: ${reason}`);
  }
}

// The list's summary ("198 done, 2 without model records, 1 failed"), shown here and given back
// for the list's caption.
export function statusSummary(status, jobs) {
  const counts = new Map();
  for (const job of jobs) counts.set(job.state, (counts.get(job.state) ?? 0) + 1);
  const text = kStates.filter(([state]) => counts.has(state))
    .map(([state, words]) => `${formatCount(counts.get(state))} ${words}`).join(', ');
  status.summary.textContent = jobs.length === 0 ? 'No files yet.' : `${formatCount(jobs.length)} ${jobs.length === 1 ? 'file' : 'files'}: ${text}.`;
  if (jobs.length === 0) {
    status.root.dataset.state = 'idle';
    status.file.textContent = 'Choose model files: each is converted here, and its drawing shown in the view.';
    status.outcome.replaceChildren();
    delete status.outcome.dataset.state;
  }
  return text;
}
