// The 3D view: one drawing at a time, as the view worker read it back, one colour per layer,
// with a legend that shows and hides each layer.
import * as THREE from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';

export function layerColour(index) {
  return new THREE.Color().setHSL((index * 0.618034) % 1, 0.7, 0.55);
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
  let content = new THREE.Group();
  scene.add(content);

  const render = () => renderer.render(scene, camera);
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

  function fit() {
    const box = new THREE.Box3().setFromObject(content);
    if (box.isEmpty()) {
      render();
      return;
    }
    const sphere = box.getBoundingSphere(new THREE.Sphere());
    const radius = Math.max(sphere.radius, 1e-3);
    const distance = radius / Math.sin(THREE.MathUtils.degToRad(camera.fov / 2));
    const direction = new THREE.Vector3(0.9, -0.7, 1.2).normalize();
    camera.near = distance / 100;
    camera.far = distance * 100;
    camera.position.copy(sphere.center).addScaledVector(direction, distance * 1.1);
    camera.updateProjectionMatrix();
    controls.target.copy(sphere.center);
    controls.update();
    render();
  }

  function show(layers) {
    scene.remove(content);
    content.traverse((object) => {
      object.geometry?.dispose();
      object.material?.dispose();
    });
    content = new THREE.Group();
    scene.add(content);
    legend.replaceChildren();
    layers.forEach((layer, index) => {
      const colour = layerColour(index);
      const group = new THREE.Group();
      if (layer.triangles.length > 0) {
        const geometry = new THREE.BufferGeometry();
        geometry.setAttribute('position', new THREE.BufferAttribute(layer.triangles, 3));
        geometry.computeVertexNormals();
        const material = new THREE.MeshLambertMaterial({
          color: colour,
          side: THREE.DoubleSide,
          polygonOffset: true,
          polygonOffsetFactor: 1,
          polygonOffsetUnits: 1,
        });
        group.add(new THREE.Mesh(geometry, material));
      }
      if (layer.segments.length > 0) {
        const geometry = new THREE.BufferGeometry();
        geometry.setAttribute('position', new THREE.BufferAttribute(layer.segments, 3));
        const lineColour = colour.clone().offsetHSL(0, 0, 0.2);
        group.add(new THREE.LineSegments(geometry, new THREE.LineBasicMaterial({ color: lineColour })));
      }
      content.add(group);

      const label = document.createElement('label');
      const toggle = document.createElement('input');
      toggle.type = 'checkbox';
      toggle.checked = true;
      toggle.dataset.layer = layer.name;
      toggle.addEventListener('change', () => {
        group.visible = toggle.checked;
        render();
      });
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      swatch.style.background = `#${colour.getHexString()}`;
      label.append(toggle, swatch, `layer ${layer.name}`);
      legend.append(label);
    });
    resize();
    fit();
  }

  function clear() {
    show([]);
  }

  return { show, clear };
}
