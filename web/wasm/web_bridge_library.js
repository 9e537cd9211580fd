// The bridge's calls into the page's worker, which sets Module.readModel, Module.skipModel and
// Module.writeOutput before it converts. Reading and writing may wait (the next piece of the file
// is still on its way, or every output buffer is still with the Blob maker): the conversion then
// sleeps (Asyncify) and goes on when the worker calls wakeUp, with nothing else to do meanwhile.
// The worker gets the bytes' place, not a view of them: going to sleep takes memory, which may
// grow it and so detach every view made before (the worker makes its views when it uses them).
mergeInto(LibraryManager.library, {
  quelmor_js_read: function (data, size) {
    return Asyncify.handleSleep((wakeUp) => Module.readModel(data, size, wakeUp));
  },
  quelmor_js_skip: function (count) {
    return Module.skipModel(count) ? 1 : 0;
  },
  quelmor_js_write: function (output, data, size) {
    return Asyncify.handleSleep((wakeUp) => Module.writeOutput(output, data, size, wakeUp));
  },
});
