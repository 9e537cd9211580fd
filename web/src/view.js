// The 3D view: one drawing at a time, from the geometry the converter kept of it, one colour per
// layer, with a legend that shows and hides each layer, and the tools of its toolbar: fit,
// edges on faces, wireframe, axes, preset views, a PNG snapshot and the exports.
import * as THREE from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { bindViewKeys } from './view_keys.js';
import { facesMesh } from './view_mesh.js';
import { cornerColours, layerColour, pieceIndices } from './view_pieces.js';
import { snapshot } from './view_snapshot.js';
import { thinFaces } from './view_thinning.js';

// Pieces of geometry added per animation frame while a view is built, so that the page never
// stays busy for long at a time.
const kSliceMilliseconds = 12;

// Layers listed in the legend at most; the others are drawn, in their colours, but not listed.
const kLegendLayers = 200;

function axisLabel(text, colour) {
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = 64;
  const context = canvas.getContext('2d');
  context.fillStyle = colour;
  context.font = 'bold 48px sans-serif';
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  context.fillText(text, 32, 32);
  const sprite = new THREE.Sprite(new THREE.SpriteMaterial({ map: new THREE.CanvasTexture(canvas), depthTest: false }));
  sprite.userData.axis = text;
  return sprite;
}

export function createView(canvas, legend) {
  const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true });
  renderer.setPixelRatio(window.devicePixelRatio);
  const scene = new THREE.Scene();
  scene.background = new THREE.Color(0x1d2128);
  const camera = new THREE.PerspectiveCamera(40, 1, 0.1, 1000);
  // A model's height runs along the drawing's -y axis.
  camera.up.set(0, -1, 0);
  scene.add(new THREE.AmbientLight(0xffffff, 0.5));
  const light = new THREE.DirectionalLight(0xffffff, 1.6);
  camera.add(light);
  light.position.set(0.3, -0.5, 1);
  scene.add(camera);
  const controls = new OrbitControls(camera, canvas);
  // One finger is the page's (it scrolls); two turn and pinch, unless the user hands one over.
  controls.touches = { ONE: -1, TWO: THREE.TOUCH.DOLLY_ROTATE };
  let content = new THREE.Group();
  scene.add(content);
  const axes = new THREE.Group();
  axes.visible = false;
  scene.add(axes);
  const settings = { edges: true, wireframe: false, axes: false };
  let layers = [];
  let building = 0; // the build under way; a newer one stops the older
  let box = new THREE.Box3();

  let rendering = true;
  const render = () => {
    if (rendering) renderer.render(scene, camera);
  };
  const resize = () => {
    const { clientWidth, clientHeight } = canvas;
    if (clientWidth === 0 || clientHeight === 0) return;
    renderer.setSize(clientWidth, clientHeight, false);
    camera.aspect = clientWidth / clientHeight;
    camera.updateProjectionMatrix();
    render();
  };
  new ResizeObserver(resize).observe(canvas);
  controls.addEventListener('change', render);

  function applySettings() {
    content.traverse((object) => {
      if (object.userData.role === 'faces') object.visible = !settings.wireframe;
      if (object.userData.role === 'edges') object.visible = settings.edges || settings.wireframe;
    });
    axes.visible = settings.axes && !box.isEmpty();
    render();
  }

  function placeAxes() {
    axes.clear();
    if (box.isEmpty()) return;
    const size = box.getSize(new THREE.Vector3()).length() * 0.35 || 1;
    const helper = new THREE.AxesHelper(size);
    helper.material.depthTest = false;
    helper.renderOrder = 1;
    axes.add(helper);
    for (const [text, colour, direction] of [['x', '#ff5050', [1, 0, 0]], ['y', '#50ff50', [0, 1, 0]], ['z', '#5090ff', [0, 0, 1]]]) {
      const label = axisLabel(text, colour);
      label.position.set(...direction).multiplyScalar(size * 1.1);
      label.scale.setScalar(size * 0.15);
      label.renderOrder = 2;
      axes.add(label);
    }
    axes.position.copy(box.min);
  }

  // Looks at the whole drawing from `direction` (drawing axes, towards the camera).
  function look(direction = [0.9, -0.7, 1.2]) {
    if (box.isEmpty()) {
      render();
      return;
    }
    const sphere = box.getBoundingSphere(new THREE.Sphere());
    const radius = Math.max(sphere.radius, 1e-3);
    const distance = radius / Math.sin(THREE.MathUtils.degToRad(camera.fov / 2));
    camera.near = distance / 100;
    camera.far = distance * 100;
    camera.position.copy(sphere.center).addScaledVector(new THREE.Vector3(...direction).normalize(), distance * 1.1);
    camera.updateProjectionMatrix();
    controls.target.copy(sphere.center);
    controls.update();
    render();
  }
  // Along the height (-y) the camera's up would be its line of sight: a hair off it.
  const presets = { iso: [0.9, -0.7, 1.2], top: [0, -1, 1e-4], front: [0, 0, 1], side: [1, 0, 0] };

  function disposeContent() {
    scene.remove(content);
    content.traverse((object) => {
      object.geometry?.dispose();
      object.material?.dispose();
    });
    content = new THREE.Group();
    scene.add(content);
  }

  let pieces = [];
  let palette = [];
  const hidden = new Set();

  function setIndices(piece) {
    const indices = pieceIndices(piece, hidden);
    if (piece.faces) {
      piece.mesh.geometry.setIndex(new THREE.BufferAttribute(indices.triangles, 1));
      piece.lines.geometry.setIndex(new THREE.BufferAttribute(indices.edges, 1));
    } else {
      piece.lines.geometry.setIndex(new THREE.BufferAttribute(indices.ends, 1));
    }
  }

  function setLayerShown(layer, shown) {
    if (shown) hidden.delete(layer);
    else hidden.add(layer);
    for (const piece of pieces) {
      if (piece.ranges.some(([of]) => of === layer)) setIndices(piece);
    }
    render();
  }

  function buildLegend() {
    legend.replaceChildren();
    layers.slice(0, kLegendLayers).forEach((layer, index) => {
      const label = document.createElement('label');
      const toggle = document.createElement('input');
      toggle.type = 'checkbox';
      toggle.checked = true;
      toggle.dataset.layer = layer.name;
      toggle.addEventListener('change', () => setLayerShown(index, toggle.checked));
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      swatch.style.background = `#${layerColour(index).getHexString()}`;
      label.append(toggle, swatch, `layer ${layer.name}`);
      legend.append(label);
    });
    if (layers.length > kLegendLayers) {
      const more = document.createElement('p');
      more.className = 'more';
      more.textContent = `and ${layers.length - kLegendLayers} more layers`;
      legend.append(more);
    }
  }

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
    buildLegend();
    canvas.dataset.state = 'building';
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
    placeAxes();
    applySettings();
    await new Promise((resolve) => requestAnimationFrame(resolve));
    rendering = true;
    if (build !== building) return false;
    look();
    canvas.dataset.state = layers.length > 0 ? 'shown' : 'empty';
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
      piece.mesh = new THREE.Mesh(geometry, new THREE.MeshLambertMaterial({
        vertexColors: true,
        side: THREE.DoubleSide,
        flatShading: true,
        polygonOffset: true,
        polygonOffsetFactor: 1,
        polygonOffsetUnits: 1,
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
    axes.clear();
    legend.replaceChildren();
    canvas.dataset.state = 'empty';
    render();
  }

  function set(name, value) {
    settings[name] = value;
    applySettings();
  }

  // Hands one finger to the view (for touch screens), or back to the page.
  function interact(on) {
    canvas.style.touchAction = on ? 'none' : 'pan-y';
    controls.touches = { ONE: on ? THREE.TOUCH.ROTATE : -1, TWO: THREE.TOUCH.DOLLY_ROTATE };
  }

  bindViewKeys(canvas, controls, () => look());

  return {
    show, clear, set, interact,
    // The view as a PNG, with the legend drawn in its corner.
    snapshot: () => {
      render();
      return snapshot(canvas, layers, hidden);
    },
    // The faces shown, as one mesh.
    exportMesh: () => facesMesh(pieces, hidden),
    fit: () => look(),
    preset: (name) => look(presets[name]),
    camera, controls, settings,
  };
}
