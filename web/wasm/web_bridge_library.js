// The bridge's calls into the page's worker, which sets Module.readModel, Module.skipModel and
// Module.writeOutput before it converts.
mergeInto(LibraryManager.library, {
  quelmor_js_read: function (data, size) {
    return Module.readModel(HEAPU8.subarray(data, data + size));
  },
  quelmor_js_skip: function (count) {
    return Module.skipModel(count) ? 1 : 0;
  },
  quelmor_js_write: function (output, data, size) {
    Module.writeOutput(output, HEAPU8.subarray(data, data + size));
  },
});
