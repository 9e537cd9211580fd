// The view's cameras: a perspective one and an orthographic one (the Top, Front and Side views
// take it, as a drawing's views are), one at a time in the scene with the light it carries,
// both turned by the same controls; fitting the drawing, and clip planes kept close around it so
// that the depth buffer's precision goes to the drawing (lines on faces then stay over them).
import * as THREE from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';

const kFieldOfView = 40;
// Room left around the fitted drawing.
const kMargin = 1.1;

export function createCameras(canvas, scene) {
  const perspective = new THREE.PerspectiveCamera(kFieldOfView, 1, 0.1, 1000);
  const orthographic = new THREE.OrthographicCamera(-1, 1, 1, -1, 0.1, 1000);
  for (const camera of [perspective, orthographic]) {
    // The drawing's Z is up.
    camera.up.set(0, 0, 1);
    const light = new THREE.DirectionalLight(0xffffff, 1.6);
    light.position.set(0.3, -0.5, 1);
    camera.add(light);
  }
  let camera = perspective;
  scene.add(camera);
  const controls = new OrbitControls(camera, canvas);
  // One finger is the page's (it scrolls); two turn and pinch, unless the user hands one over.
  controls.touches = { ONE: -1, TWO: THREE.TOUCH.DOLLY_ROTATE };
  let aspect = 1;
  // The orthographic camera's half height at zoom 1.
  let halfHeight = 1;
  const sphere = new THREE.Sphere(new THREE.Vector3(), 1);

  function frame() {
    orthographic.left = -halfHeight * aspect;
    orthographic.right = halfHeight * aspect;
    orthographic.top = halfHeight;
    orthographic.bottom = -halfHeight;
    perspective.aspect = aspect;
  }

  // Near and far planes just around the drawing, from wherever the camera now is.
  function clip() {
    const away = camera.position.distanceTo(sphere.center);
    const reach = sphere.radius * 1.5;
    camera.near = camera.isOrthographicCamera ? away - reach : Math.max(away - reach, sphere.radius / 1000);
    camera.far = away + reach;
    camera.updateProjectionMatrix();
  }

  // The half angle that the drawing must fit in: the narrower of the vertical and horizontal.
  const halfAngle = () => {
    const vertical = THREE.MathUtils.degToRad(kFieldOfView / 2);
    return Math.min(vertical, Math.atan(Math.tan(vertical) * aspect));
  };

  return {
    controls,
    get camera() {
      return camera;
    },
    get orthographic() {
      return camera === orthographic;
    },
    resize(width, height) {
      aspect = width / height;
      frame();
      clip();
    },
    // Before each picture, after the controls moved the camera.
    clip,
    // Looks at the whole of `box` from `direction` (drawing axes, towards the camera).
    look(box, direction) {
      box.getBoundingSphere(sphere);
      sphere.radius = Math.max(sphere.radius, 1e-3);
      const distance = (sphere.radius / Math.sin(halfAngle())) * kMargin;
      halfHeight = (sphere.radius * kMargin) / Math.min(1, aspect);
      frame();
      for (const each of [perspective, orthographic]) {
        each.position.copy(sphere.center).addScaledVector(new THREE.Vector3(...direction).normalize(), distance);
        each.zoom = 1;
      }
      controls.target.copy(sphere.center);
      controls.update();
      clip();
    },
    // Takes the other camera where this one stands, showing the same size at the target.
    project(orthographicWanted) {
      if (orthographicWanted === (camera === orthographic)) return false;
      const from = camera;
      const to = orthographicWanted ? orthographic : perspective;
      const tangent = Math.tan(THREE.MathUtils.degToRad(kFieldOfView / 2));
      const offset = from.position.clone().sub(controls.target);
      if (orthographicWanted) {
        halfHeight = offset.length() * tangent;
        to.zoom = 1;
        to.position.copy(from.position);
      } else {
        const seen = halfHeight / orthographic.zoom;
        to.position.copy(controls.target).addScaledVector(offset.normalize(), seen / tangent);
        to.zoom = 1;
      }
      frame();
      to.quaternion.copy(from.quaternion);
      scene.remove(from);
      scene.add(to);
      camera = to;
      controls.object = to;
      controls.update();
      clip();
      return true;
    },
    // Where the camera looks and which way is up on the screen, in drawing axes, each a unit
    // vector rounded to three places ("0,0,-1").
    facing() {
      const round = (vector) => vector.toArray().map((v) => Math.round(v * 1000) / 1000 + 0).join(',');
      const looking = new THREE.Vector3(0, 0, -1).applyQuaternion(camera.quaternion);
      const up = new THREE.Vector3(0, 1, 0).applyQuaternion(camera.quaternion);
      return { looking: round(looking), up: round(up) };
    },
    // The keys' zoom, the wheel's way: nearer for +, farther for -.
    zoom(nearer) {
      if (nearer) controls._dollyIn(0.8);
      else controls._dollyOut(0.8);
      controls.update();
    },
  };
}
