// The view's keyboard controls.

// The view's keys, on its canvas: arrows turn, Shift+arrows pan, + and - zoom, F or 0 fits
// (`fit`).
export function bindViewKeys(canvas, controls, fit) {
  canvas.addEventListener('keydown', (event) => {
    const step = Math.PI / 24;
    const arrows = { ArrowLeft: [1, 0], ArrowRight: [-1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };
    if (arrows[event.key]) {
      const [x, y] = arrows[event.key];
      if (event.shiftKey) controls._pan(x * 20, y * 20);
      else {
        controls._rotateLeft(x * step);
        controls._rotateUp(y * step);
      }
    } else if (event.key === '+' || event.key === '=') {
      controls._dollyIn(1 / 0.8);
    } else if (event.key === '-' || event.key === '_') {
      controls._dollyOut(1 / 0.8);
    } else if (event.key === 'f' || event.key === 'F' || event.key === '0') {
      fit();
      return;
    } else {
      return;
    }
    event.preventDefault();
    controls.update();
  });
}
