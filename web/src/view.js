// The 3D view: one drawing at a time, from the geometry the converter kept of it, one colour per
// layer, with a legend that shows and hides each layer, and the tools of its toolbar: fit,
// edges on faces, wireframe, axes, preset views, a PNG snapshot and the exports.
import * as THREE from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';

// Pieces of geometry added per animation frame while a view is built, so that the page never
// stays busy for long at a time.
const kSliceMilliseconds = 12;

export function layerColour(index) {
  return new THREE.Color().setHSL((index * 0.618034) % 1, 0.7, 0.55);
}

// How much the faces drawn may cover, in views filled: drawing time goes with the area the faces
// cover, and drawings of large faces that cross each other (as random ones do) would take seconds
// a frame even on a graphics card. Past it, an even sample of the faces is drawn.
const kCoverViews = 24;
// The same for segments: their total length, in diagonals of the drawing.
const kLineDiagonals = 2000;

// Layers listed in the legend at most; the others are drawn, in their colours, but not listed.
const kLegendLayers = 200;

// The indices of a piece, for the layers shown. Faces (four corners each): two triangles per
// face and its four edges (a triangle's fourth corner is its first again: its second triangle
// and its last edge are then empty). Segments: their two ends.
function pieceIndices(piece, hidden) {
  let corners = 0;
  for (const [layer, , count] of piece.ranges) if (!hidden.has(layer)) corners += count;
  const Type = piece.floats.length / 3 > 65535 ? Uint32Array : Uint16Array;
  if (!piece.faces) {
    const ends = new Type(corners);
    let e = 0;
    for (const [layer, first, count] of piece.ranges) {
      if (hidden.has(layer)) continue;
      for (let c = first; c < first + count; ++c) ends[e++] = c;
    }
    return { ends };
  }
  const triangles = new Type((corners / 4) * 6);
  const edges = new Type((corners / 4) * 8);
  let t = 0;
  let e = 0;
  for (const [layer, first, count] of piece.ranges) {
    if (hidden.has(layer)) continue;
    for (let c = first; c < first + count; c += 4) {
      triangles[t++] = c; triangles[t++] = c + 1; triangles[t++] = c + 2;
      triangles[t++] = c; triangles[t++] = c + 2; triangles[t++] = c + 3;
      edges[e++] = c; edges[e++] = c + 1; edges[e++] = c + 1; edges[e++] = c + 2;
      edges[e++] = c + 2; edges[e++] = c + 3; edges[e++] = c + 3; edges[e++] = c;
    }
  }
  return { triangles, edges };
}

// The pieces' faces and segments thinned evenly (every n-th of each) so that their total area
// and length, against the drawing's size, stay within kCoverViews and kLineDiagonals. Each pass
// over a piece waits for `pause` first, which yields to the page now and then and says whether
// to go on (null when the build was given up).
async function thinFaces(pieces, pause) {
  const min = [Infinity, Infinity, Infinity];
  const max = [-Infinity, -Infinity, -Infinity];
  for (const { floats } of pieces) {
    if (!(await pause())) return null;
    for (let i = 0; i < floats.length; i += 3) {
      for (let axis = 0; axis < 3; ++axis) {
        const v = floats[i + axis];
        if (v < min[axis]) min[axis] = v;
        if (v > max[axis]) max[axis] = v;
      }
    }
  }
  const diagonal2 = [0, 1, 2].reduce((sum, axis) => sum + (max[axis] - min[axis]) ** 2, 0);
  const area = (f, at) => {
    // Half the length of the cross product of the diagonals: a quadrilateral's area.
    const p = [f[at + 6] - f[at], f[at + 7] - f[at + 1], f[at + 8] - f[at + 2]];
    const q = [f[at + 9] - f[at + 3], f[at + 10] - f[at + 4], f[at + 11] - f[at + 5]];
    return Math.hypot(p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]) / 2;
  };
  const length = (f, at) => Math.hypot(f[at + 3] - f[at], f[at + 4] - f[at + 1], f[at + 5] - f[at + 2]);
  // Per kind: how many, how much they cover against the limit, and so every how many is kept.
  const kinds = { true: { unit: 12, count: 0, cover: 0 }, false: { unit: 6, count: 0, cover: 0 } };
  for (const piece of pieces) {
    if (!(await pause())) return null;
    const kind = kinds[piece.faces];
    for (let at = 0; at < piece.floats.length; at += kind.unit) kind.cover += piece.faces ? area(piece.floats, at) : length(piece.floats, at);
    kind.count += piece.floats.length / kind.unit;
  }
  // A view filled by the fitted drawing shows about a third of its diagonal squared.
  kinds.true.stride = diagonal2 > 0 ? Math.ceil(kinds.true.cover / (diagonal2 / 3) / kCoverViews) : 1;
  kinds.false.stride = diagonal2 > 0 ? Math.ceil(kinds.false.cover / Math.sqrt(diagonal2) / kLineDiagonals) : 1;
  const all = kinds.true.count + kinds.false.count;
  if (kinds.true.stride <= 1 && kinds.false.stride <= 1) return { pieces, all, kept: all };
  let kept = 0;
  const thinned = [];
  for (const piece of pieces) {
    if (!(await pause())) return null;
    const kind = kinds[piece.faces];
    if (kind.stride <= 1) {
      kept += piece.floats.length / kind.unit;
      thinned.push(piece);
      continue;
    }
    const floats = new Float32Array(Math.ceil(piece.floats.length / kind.unit / kind.stride + 1) * kind.unit);
    const ranges = [];
    let used = 0;
    for (const [layer, first, count] of piece.ranges) {
      const start = used;
      for (let at = first * 3; at < (first + count) * 3; at += kind.unit) {
        kind.number = (kind.number ?? 0) + 1;
        if ((kind.number - 1) % kind.stride !== 0) continue;
        floats.set(piece.floats.subarray(at, at + kind.unit), used);
        used += kind.unit;
      }
      if (used > start) ranges.push([layer, start / 3, (used - start) / 3]);
    }
    kept += used / kind.unit;
    thinned.push({ ...piece, floats: floats.slice(0, used), ranges });
  }
  return { pieces: thinned.filter((piece) => piece.floats.length > 0), all, kept };
}

// Each corner's colour, its layer's.
function cornerColours(piece, palette) {
  const colours = new Uint8Array(piece.floats.length);
  for (const [layer, first, count] of piece.ranges) {
    const [r, g, b] = palette[layer];
    for (let corner = first; corner < first + count; ++corner) {
      colours[corner * 3] = r;
      colours[corner * 3 + 1] = g;
      colours[corner * 3 + 2] = b;
    }
  }
  return colours;
}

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
    // the first picture of a view takes 50-70 ms even of a small drawing (software graphics),
    // the setting up 25-35 ms.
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

  // The view as a PNG, with the legend drawn in its corner.
  function snapshot() {
    render();
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const scale = window.devicePixelRatio || 1;
    const line = 18 * scale;
    const listed = layers.map((layer, index) => ({ ...layer, index })).filter((layer) => !hidden.has(layer.index));
    const shownLayers = listed.slice(0, 20);
    if (listed.length > shownLayers.length) shownLayers.push({ name: `and ${listed.length - 20} more`, index: -1 });
    if (shownLayers.length > 0) {
      context.font = `${13 * scale}px sans-serif`;
      const width = Math.max(...shownLayers.map((layer) => context.measureText(layer.index >= 0 ? `layer ${layer.name}` : layer.name).width)) + 34 * scale;
      const x = copy.width - width - 8 * scale;
      context.fillStyle = 'rgba(255,255,255,0.9)';
      context.fillRect(x, 8 * scale, width, line * shownLayers.length + 8 * scale);
      shownLayers.forEach((layer, row) => {
        const y = 12 * scale + row * line;
        if (layer.index >= 0) {
          context.fillStyle = `#${layerColour(layer.index).getHexString()}`;
          context.fillRect(x + 6 * scale, y + 3 * scale, 12 * scale, 12 * scale);
        }
        context.fillStyle = '#222';
        context.textBaseline = 'top';
        context.fillText(layer.index >= 0 ? `layer ${layer.name}` : layer.name, x + 24 * scale, y + 2 * scale);
      });
    }
    return new Promise((resolve) => copy.toBlob(resolve, 'image/png'));
  }

  // The shown faces as one mesh of triangles (a triangle face is one, a four-cornered face two),
  // for the exporters.
  function exportMesh() {
    const corners = [];
    for (const piece of pieces) {
      if (!piece.faces) continue;
      const floats = piece.floats;
      for (const [layer, first, count] of piece.ranges) {
        if (hidden.has(layer)) continue;
        for (let at = first * 3; at < (first + count) * 3; at += 12) {
          for (let i = 0; i < 9; ++i) corners.push(floats[at + i]);
          const triangle = floats[at + 9] === floats[at] && floats[at + 10] === floats[at + 1] && floats[at + 11] === floats[at + 2];
          if (!triangle) {
            for (const i of [0, 1, 2, 6, 7, 8, 9, 10, 11]) corners.push(floats[at + i]);
          }
        }
      }
    }
    const group = new THREE.Group();
    if (corners.length > 0) {
      const geometry = new THREE.BufferGeometry();
      geometry.setAttribute('position', new THREE.BufferAttribute(new Float32Array(corners), 3));
      geometry.computeVertexNormals();
      const mesh = new THREE.Mesh(geometry, new THREE.MeshStandardMaterial({ color: 0xb0b0b0 }));
      mesh.name = 'faces';
      group.add(mesh);
    }
    return group;
  }

  // Keyboard: arrows turn, Shift+arrows pan, + and - zoom, F or 0 fits.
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
      look();
      return;
    } else {
      return;
    }
    event.preventDefault();
    controls.update();
  });

  // Hands one finger to the view (for touch screens), or back to the page.
  function interact(on) {
    canvas.style.touchAction = on ? 'none' : 'pan-y';
    controls.touches = { ONE: on ? THREE.TOUCH.ROTATE : -1, TWO: THREE.TOUCH.DOLLY_ROTATE };
  }

  return {
    show, clear, set, snapshot, exportMesh, interact,
    fit: () => look(),
    preset: (name) => look(presets[name]),
    camera, controls, settings,
  };
}
