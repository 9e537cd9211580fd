// What every part of the page uses to show things: elements made in one call, sizes in words,
// and short lines for screen readers.

// An element with its properties and data attributes, and children appended.
export function element(tag, { dataset = {}, ...properties } = {}, ...children) {
  const node = Object.assign(document.createElement(tag), properties);
  Object.assign(node.dataset, dataset);
  node.append(...children);
  return node;
}

export function describeBytes(count) {
  if (count < 1024) return `${count} bytes`;
  if (count < 1024 * 1024) return `${(count / 1024).toFixed(1)} KiB`;
  return `${(count / (1024 * 1024)).toFixed(1)} MiB`;
}

export function percent(share) {
  return share >= 0.1 ? `${(share * 100).toFixed(0)} %` : `${(share * 100).toFixed(2)} %`;
}

// Short status lines for screen readers; the cards themselves are not announced.
export function announce(text) {
  document.getElementById('announce').textContent = text;
}
