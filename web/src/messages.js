// The messages between the page and its two workers, by channel: each kind a channel carries and
// the fields a message of that kind holds. A message is posted through its channel, which refuses
// a kind it does not carry and fields other than the kind's; a receiver has a handler for every
// kind of its channel, and a message of any other kind throws where it arrives (in a worker, the
// page sees that as the worker's error), instead of passing for one of the kinds it knows.

function channel(name, kinds) {
  const known = (kind) => Object.hasOwn(kinds, kind);
  const fieldsOf = Object.fromEntries(Object.entries(kinds).map(([kind, fields]) => [kind, [...fields].sort().join(', ')]));
  return {
    name,
    kinds: Object.keys(kinds),
    // Posts a message of `kind` with `fields` (exactly the kind's) to `target`, a worker or the
    // worker's own scope, giving away what `transfer` lists.
    post(target, kind, fields = {}, transfer = []) {
      if (!known(kind)) throw new Error(`no message "${kind}" goes ${name}`);
      const given = Object.keys(fields).sort().join(', ');
      if (given !== fieldsOf[kind]) {
        throw new Error(`a message "${kind}" ${name} holds ${fieldsOf[kind] || 'nothing'}, not ${given || 'nothing'}`);
      }
      target.postMessage({ kind, ...fields }, transfer);
    },
    // An onmessage handler that hands each message to handlers[its kind]; `handlers` has one for
    // every kind of the channel, and for no other.
    receiver(handlers) {
      const missing = Object.keys(kinds).filter((kind) => typeof handlers[kind] !== 'function');
      const extra = Object.keys(handlers).filter((kind) => !known(kind));
      if (missing.length > 0 || extra.length > 0) {
        throw new Error(`the messages ${name} are ${Object.keys(kinds).join(', ')}: handlers missing for ` +
          `${missing.join(', ') || 'none'}, and for no such kind: ${extra.join(', ') || 'none'}`);
      }
      return ({ data }) => {
        if (!known(data?.kind)) throw new Error(`a message ${name} of no known kind: ${JSON.stringify(data?.kind)}`);
        handlers[data.kind](data);
      };
    },
  };
}

// The page to the converter's worker: a file to convert (its id in the page; `viewBudget`, the
// segments and faces the view keeps at most, or null for the converter's own; the folder of the
// page's storage for its outputs, or null; the bytes of outputs it may still hold in memory), or
// the meshes of a file converted before (the same but the view's budget).
export const toConverter = channel('to the converter', {
  convert: ['id', 'file', 'viewBudget', 'folder', 'memoryLeft'],
  meshes: ['id', 'file', 'folder', 'memoryLeft'],
});

// The converter's worker to the page, about the file of `id`: its conversion has started, has
// read `scanned` of `size` bytes, is done (the outputs by kind, the counts and what the view keeps
// of them, in `view`, the meshes' counts; where the scan starts and the shortest file that can
// hold a record, for a file without records), a piece of the view's geometry, the view's
// geometry all sent, its meshes made (by kind, with what they hold and the converter's memory
// then), or failed. `ready`: the converter is loaded.
export const fromConverter = channel('from the converter', {
  ready: [],
  started: ['id'],
  progress: ['id', 'scanned', 'size'],
  done: ['id', 'milliseconds', 'size', 'outputs', 'view', 'meshes', 'unrecognised', 'records', 'scanStart', 'shortestModel',
    'inMemory', 'memoryBytes'],
  geometry: ['id', 'faces', 'floats', 'ranges'],
  view: ['id'],
  meshes: ['id', 'milliseconds', 'inMemory', 'outputs', 'meshes', 'memoryBytes'],
  failed: ['id', 'message'],
});

// The converter's worker to the worker that keeps the outputs: a conversion begins (the folder
// for its files, or null; the bytes it may keep in memory; the outputs' kinds, by the number the
// converter gives each, which name their files), bytes of an output by that number, in a buffer
// given away, and the conversion's end, with the bytes that go before an output's own
// ([number, bytes]).
export const toKeeper = channel('to the output keeper', {
  begin: ['folder', 'memoryLeft', 'outputs'],
  bytes: ['output', 'buffer', 'size'],
  end: ['heads'],
});

// The keeper to the converter's worker: buffers given back once their bytes are kept, the
// outputs whole (Blobs by place, and the bytes of them held in memory), or why they could not be
// kept.
export const fromKeeper = channel('from the output keeper', {
  returned: ['buffers'],
  outputs: ['blobs', 'inMemory'],
  failed: ['message'],
});
