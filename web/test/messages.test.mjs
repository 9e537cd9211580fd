// The channels between the page and its workers (src/messages.js), without a browser: a message
// goes out only as its kind's fields, and one of a kind the channel does not carry is refused
// where it arrives rather than taken for another.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { fromConverter, fromKeeper, toConverter, toKeeper } from '../src/messages.js';

// A stand-in for a worker: what was posted to it.
function port() {
  const posted = [];
  return { posted, postMessage: (message, transfer) => posted.push({ message, transfer }) };
}

// A receiver of `channel` whose handlers record what they were given.
function recording(channel) {
  const got = [];
  const handlers = Object.fromEntries(channel.kinds.map((kind) => [kind, (data) => got.push(data)]));
  return { got, receive: channel.receiver(handlers) };
}

test('a message goes out as its kind and its fields, with what it gives away', () => {
  const target = port();
  const buffer = new ArrayBuffer(8);
  toKeeper.post(target, 'bytes', { output: 1, buffer, size: 8 }, [buffer]);
  fromConverter.post(target, 'ready');
  assert.deepEqual(target.posted, [
    { message: { kind: 'bytes', output: 1, buffer, size: 8 }, transfer: [buffer] },
    { message: { kind: 'ready' }, transfer: [] },
  ]);
});

test('a kind the channel does not carry, a field missing or one too many: nothing is posted', () => {
  const target = port();
  const cases = [
    ['a kind of another channel', () => toConverter.post(target, 'begin', { folder: null, memoryLeft: 0 }), /no message "begin"/],
    ['no such kind', () => fromKeeper.post(target, 'outptus', { blobs: [], inMemory: 0 }), /no message "outptus"/],
    ['a field missing', () => fromConverter.post(target, 'progress', { id: 1, scanned: 0 }), /holds id, scanned, size/],
    ['a field too many', () => toKeeper.post(target, 'end', { heads: [], id: 1 }), /holds heads, not heads, id/],
  ];
  for (const [what, post, error] of cases) assert.throws(post, error, what);
  assert.deepEqual(target.posted, []);
});

test('each message reaches the handler of its kind; one of no known kind throws', () => {
  const { got, receive } = recording(fromConverter);
  receive({ data: { kind: 'started', id: 3 } });
  receive({ data: { kind: 'view', id: 3 } });
  assert.deepEqual(got, [{ kind: 'started', id: 3 }, { kind: 'view', id: 3 }]);
  for (const data of [{ kind: 'returned', buffers: [] }, { kind: 'toString' }, { id: 3 }, null]) {
    assert.throws(() => receive({ data }), /of no known kind/, JSON.stringify(data));
  }
  assert.equal(got.length, 2);
});

test('a receiver must handle every kind of its channel, and no other', () => {
  const handlers = Object.fromEntries(toKeeper.kinds.map((kind) => [kind, () => {}]));
  assert.doesNotThrow(() => toKeeper.receiver(handlers));
  const { end, ...withoutEnd } = handlers;
  assert.equal(typeof end, 'function');
  assert.throws(() => toKeeper.receiver(withoutEnd), /handlers missing for end/);
  assert.throws(() => toKeeper.receiver({ ...handlers, returned: () => {} }), /for no such kind: returned/);
});
