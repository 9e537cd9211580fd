// The view's toolbar as one stop of the Tab key: the arrow keys (and Home and End) move between
// its buttons, Tab leaves it. Its buttons do nothing while no drawing is shown: they are marked
// disabled then (still reached, so that their tooltip says why), and a click on one is dropped.
// The perspective toggle follows the camera, which the preset views change.

const kNothingShown = 'Nothing is shown yet: choose a model file first.';

export function attachToolbar(toolbar, canvas) {
  const buttons = () => [...toolbar.querySelectorAll('button')].filter((button) => button.getClientRects().length > 0);
  const titles = new Map();
  let current = toolbar.querySelector('button');

  function rove(to) {
    current = to;
    for (const button of toolbar.querySelectorAll('button')) button.tabIndex = button === to ? 0 : -1;
  }
  rove(current);
  toolbar.addEventListener('focusin', (event) => {
    const button = event.target.closest('button');
    if (button) rove(button);
  });
  toolbar.addEventListener('keydown', (event) => {
    const all = buttons();
    const at = all.indexOf(event.target.closest('button'));
    if (at < 0) return;
    const to = { ArrowRight: at + 1, ArrowDown: at + 1, ArrowLeft: at - 1, ArrowUp: at - 1, Home: 0, End: all.length - 1 }[event.key];
    if (to === undefined) return;
    event.preventDefault();
    const next = all[(to + all.length) % all.length];
    rove(next);
    next.focus();
    next.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  });
  // Before the toolbar's own listeners: a disabled button does nothing.
  toolbar.addEventListener('click', (event) => {
    if (event.target.closest('button')?.getAttribute('aria-disabled') === 'true') {
      event.stopPropagation();
      event.preventDefault();
    }
  }, true);

  canvas.addEventListener('viewchange', ({ detail }) => {
    const idle = detail.state !== 'shown';
    for (const button of toolbar.querySelectorAll('button')) {
      if (!titles.has(button)) titles.set(button, button.title);
      button.setAttribute('aria-disabled', String(idle));
      button.title = idle ? kNothingShown : titles.get(button);
    }
    toolbar.querySelector('[data-toggle="perspective"]')?.setAttribute('aria-pressed', String(detail.perspective));
  });
  // A roving stop hidden by the layout (the touch screen's Interact) passes the stop on.
  new ResizeObserver(() => {
    if (current && current.getClientRects().length === 0) rove(buttons()[0] ?? current);
  }).observe(toolbar);
}
