// The 3D view: one drawing at a time, from the geometry the converter kept of it, one colour per
// layer, with a legend that shows and hides each layer, and the tools of its toolbar: fit,
// edges on faces, wireframe, axes, preset views, perspective or orthographic, and a PNG
// snapshot. The drawing's Z is up, as CAD readers show it and as the meshes carry it. The canvas says what it shows in data-state (empty, building, shown) and tells of
// each change of that or of its camera by a `viewchange` event.
import * as THREE from 'three';
import { placeAxes } from './view_axes.js';
import { createCameras } from './view_camera.js';
import { bindViewKeys } from './view_keys.js';
import { createLegend } from './view_legend.js';
import { cornerColours, layerColour, pieceIndices } from './view_pieces.js';
import { snapshot } from './view_snapshot.js';
import { thinFaces } from './view_thinning.js';
import { attachToolbar } from './view_toolbar.js';

// Pieces of geometry added per animation frame while a view is built, so that the page never
// stays busy for long at a time.
const kSliceMilliseconds = 12;

export function createView(canvas, legendList) {
  const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true });
  renderer.setPixelRatio(window.devicePixelRatio);
  const scene = new THREE.Scene();
  scene.background = new THREE.Color();
  scene.add(new THREE.AmbientLight(0xffffff, 0.5));
  const cameras = createCameras(canvas, scene);
  const { controls } = cameras;
  let content = new THREE.Group();
  scene.add(content);
  const axes = new THREE.Group();
  axes.visible = false;
  scene.add(axes);
  const settings = { edges: true, wireframe: false, axes: false, perspective: true };
  let layers = [];
  let building = 0; // the build under way; a newer one stops the older
  let box = new THREE.Box3();
  let pieces = [];
  let palette = [];
  const hidden = new Set();

  let rendering = true;
  const render = () => {
    if (!rendering) return;
    cameras.clip();
    renderer.render(scene, cameras.camera);
  };
  const resize = () => {
    const { clientWidth, clientHeight } = canvas;
    if (clientWidth === 0 || clientHeight === 0) return;
    renderer.setSize(clientWidth, clientHeight, false);
    cameras.resize(clientWidth, clientHeight);
    render();
  };
  new ResizeObserver(resize).observe(canvas);
  controls.addEventListener('change', render);

  const tell = () => {
    canvas.dispatchEvent(new CustomEvent('viewchange', { detail: { state: canvas.dataset.state, perspective: settings.perspective } }));
  };
  const setState = (state) => {
    canvas.dataset.state = state;
    tell();
  };

  // The view's ground and its axes' colour follow the page's theme (the canvas's own CSS).
  const axisColour = () => getComputedStyle(canvas).getPropertyValue('--view-axis').trim() || '#888';
  function followTheme() {
    scene.background.setStyle(getComputedStyle(canvas).backgroundColor);
    placeAxes(axes, box, axisColour());
    render();
  }
  new MutationObserver(followTheme).observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme', 'class'] });
  matchMedia('(prefers-color-scheme: dark)').addEventListener('change', followTheme);
  followTheme();

  function applySettings() {
    content.traverse((object) => {
      if (object.userData.role === 'faces') object.visible = !settings.wireframe;
      if (object.userData.role === 'edges') object.visible = settings.edges || settings.wireframe;
    });
    axes.visible = settings.axes && !box.isEmpty();
    render();
  }

  // Looks at the whole drawing from `direction` (drawing axes, towards the camera).
  function look(direction = presets.iso) {
    if (!box.isEmpty()) cameras.look(box, direction);
    const { looking, up } = cameras.facing();
    canvas.dataset.looking = looking;
    canvas.dataset.up = up;
    render();
  }
  // As CAD names the views: Top looks down the Z axis (x to the right, y up the screen), Front
  // along Y (x to the right, z up), Side along -X (y to the right, z up), Iso from the corner
  // of +x, -y and +z. Looking down the height, the camera's up would be its line of sight: Top
  // stands a hair towards -y.
  const presets = { iso: [1, -1, 1], top: [0, -1e-4, 1], front: [0, -1, 0], side: [1, 0, 0] };

  function project(perspective) {
    settings.perspective = perspective;
    if (cameras.project(!perspective)) render();
    tell();
  }

  function disposeContent() {
    scene.remove(content);
    content.traverse((object) => {
      object.geometry?.dispose();
      object.material?.dispose();
    });
    content = new THREE.Group();
    scene.add(content);
  }

  function setIndices(piece) {
    const indices = pieceIndices(piece, hidden);
    if (piece.faces) {
      piece.mesh.geometry.setIndex(new THREE.BufferAttribute(indices.triangles, 1));
      piece.lines.geometry.setIndex(new THREE.BufferAttribute(indices.edges, 1));
    } else {
      piece.lines.geometry.setIndex(new THREE.BufferAttribute(indices.ends, 1));
    }
  }

  // Shows or hides these layers; each piece that holds any of them is indexed again once.
  function setLayersShown(indices, shown) {
    const changed = new Set();
    for (const layer of indices) {
      if (hidden.has(layer) === !shown) continue;
      if (shown) hidden.delete(layer);
      else hidden.add(layer);
      changed.add(layer);
    }
    if (changed.size === 0) return;
    for (const piece of pieces) {
      if (piece.ranges.some(([of]) => changed.has(of))) setIndices(piece);
    }
    render();
  }
  const legend = createLegend(legendList, setLayersShown);

  // Shows a drawing: its layers ({ name }) and the pieces of its geometry ({ faces, floats,
  // ranges }). The meshes are made a piece at a time, a few per frame; resolves when all are in
  // (false if another drawing came first).
  async function show({ layers: shownLayers, pieces: shownPieces }) {
    const build = ++building;
    disposeContent();
    layers = shownLayers;
    pieces = [];
    hidden.clear();
    palette = layers.map((layer, index) => layerColour(index).toArray().map((v) => Math.round(v * 255)));
    box = new THREE.Box3();
    legend.set(layers, hidden);
    setState('building');
    let sliceStart = performance.now();
    const pause = async () => {
      if (performance.now() - sliceStart > kSliceMilliseconds) {
        await new Promise((resolve) => requestAnimationFrame(resolve));
        sliceStart = performance.now();
      }
      return build === building;
    };
    const drawn = await thinFaces(shownPieces, pause);
    if (!drawn) return false;
    for (const piece of drawn.pieces) {
      if (!(await pause())) return false;
      addPiece(piece);
    }
    if (!(await pause())) return false;
    // One picture at the end, not one for each step of the setting up, and in a task of its own:
    // the first picture of a view takes longer than the setting up, even of a small drawing
    // (bench/RESULTS.md, "the view's geometry in blocks").
    rendering = false;
    resize();
    placeAxes(axes, box, axisColour());
    applySettings();
    await new Promise((resolve) => requestAnimationFrame(resolve));
    rendering = true;
    if (build !== building) return false;
    look();
    setState(layers.length > 0 ? 'shown' : 'empty');
    return { all: drawn.all, kept: drawn.kept };
  }

  function addPiece(source) {
    const position = new THREE.BufferAttribute(source.floats, 3);
    const colour = new THREE.BufferAttribute(cornerColours(source, palette), 3, true);
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', position);
    geometry.setAttribute('color', colour);
    geometry.computeBoundingBox();
    box.union(geometry.boundingBox);
    const piece = { ...source };
    if (source.faces) {
      // The faces pushed back in depth, so that their edges and the lines on them win the depth
      // test wherever they lie on a face, at every angle.
      piece.mesh = new THREE.Mesh(geometry, new THREE.MeshLambertMaterial({
        vertexColors: true,
        side: THREE.DoubleSide,
        flatShading: true,
        polygonOffset: true,
        polygonOffsetFactor: 2,
        polygonOffsetUnits: 2,
      }));
      piece.mesh.userData.role = 'faces';
      const outline = new THREE.BufferGeometry();
      outline.setAttribute('position', position);
      outline.setAttribute('color', colour);
      outline.boundingBox = geometry.boundingBox;
      // The edges a darker shade of their face's colour.
      piece.lines = new THREE.LineSegments(outline, new THREE.LineBasicMaterial({ vertexColors: true, color: 0x5a5a5a }));
      piece.lines.userData.role = 'edges';
      content.add(piece.mesh, piece.lines);
    } else {
      piece.lines = new THREE.LineSegments(geometry, new THREE.LineBasicMaterial({ vertexColors: true }));
      content.add(piece.lines);
    }
    setIndices(piece);
    pieces.push(piece);
  }

  function clear() {
    ++building;
    disposeContent();
    layers = [];
    pieces = [];
    hidden.clear();
    box = new THREE.Box3();
    placeAxes(axes, box, axisColour());
    legend.set(layers, hidden);
    setState('empty');
    render();
  }

  function set(name, value) {
    if (name === 'perspective') {
      project(value);
      return;
    }
    settings[name] = value;
    applySettings();
  }

  bindViewKeys(canvas, controls, { fit: () => look(), zoom: cameras.zoom });

  // Hands one finger to the view (for touch screens), or back to the page.
  function interact(on) {
    canvas.style.touchAction = on ? 'none' : 'pan-y';
    controls.touches = { ONE: on ? THREE.TOUCH.ROTATE : -1, TWO: THREE.TOUCH.DOLLY_ROTATE };
  }

  // The toolbar that controls this canvas, and the canvas's name, which says what it shows.
  const toolbar = document.querySelector(`[role="toolbar"][aria-controls="${canvas.id}"]`);
  if (toolbar) attachToolbar(toolbar, canvas);
  const nameCanvas = () => {
    const { shows, state } = canvas.dataset;
    const label = !shows ? '3D view: no model shown' : state === 'shown' ? `3D view of ${shows}` : `3D view: ${shows}, nothing drawn`;
    if (canvas.getAttribute('aria-label') !== label) canvas.setAttribute('aria-label', label);
  };
  new MutationObserver(nameCanvas).observe(canvas, { attributes: true, attributeFilter: ['data-shows', 'data-state'] });

  setState('empty');
  return {
    show, clear, set, interact,
    // The view as a PNG, with the legend drawn in its corner.
    snapshot: () => {
      render();
      return snapshot(canvas, layers, hidden);
    },
    fit: () => look(),
    // The Top, Front and Side views are orthographic, as a drawing's views are; Iso is in
    // perspective. The perspective toggle changes either afterwards.
    preset: (name) => {
      project(name === 'iso');
      look(presets[name]);
    },
    get perspective() {
      return settings.perspective;
    },
    settings,
  };
}
