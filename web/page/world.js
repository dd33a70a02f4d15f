// The world seen through the plug-in's camera: z is up, as in the stand-in host's geometry.
// The view looks along the direction of the two angles the plug-in handed to the host:
// (cos a1 * |cos a2|, sin a1 * |cos a2|, sin a2).
import * as THREE from 'three';

export const beaconColor = 0xff5a1f;
const trailCapacity = 4096;

export function viewDirection([angle1, angle2]) {
  const level = Math.abs(Math.cos(angle2));
  return new THREE.Vector3(Math.cos(angle1) * level, Math.sin(angle1) * level, Math.sin(angle2));
}

function ring(radius, color) {
  const points = [];
  for (let step = 0; step <= 256; ++step) {
    const angle = (step / 256) * 2 * Math.PI;
    points.push(new THREE.Vector3(radius * Math.cos(angle), radius * Math.sin(angle), 0));
  }
  return new THREE.Line(new THREE.BufferGeometry().setFromPoints(points),
                        new THREE.LineBasicMaterial({ color }));
}

function ground() {
  const group = new THREE.Group();
  const plane = new THREE.Mesh(new THREE.PlaneGeometry(20000, 20000),
                               new THREE.MeshLambertMaterial({ color: 0x23402a }));
  plane.position.z = -0.5;
  group.add(plane);
  const grid = new THREE.GridHelper(8000, 80, 0xb8e0c0, 0x7fae8a);
  grid.rotation.x = Math.PI / 2; // into the x-y plane
  group.add(grid);
  return group;
}

// Towers in a wide ring around the origin, the same on every load, so that motion reads.
function landmarks() {
  const group = new THREE.Group();
  const palette = [0x8aa1c1, 0xc1a88a, 0xa38ac1, 0x8ac1b0, 0xc18a9a, 0xbfc18a];
  let seed = 12345;
  const random = () => (seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0) / 2 ** 32;
  for (let index = 0; index < 64; ++index) {
    const angle = random() * 2 * Math.PI;
    const distance = 1250 + random() * 2500;
    const height = 40 + random() * 260;
    const width = 30 + random() * 60;
    const tower = new THREE.Mesh(new THREE.BoxGeometry(width, width, height),
      new THREE.MeshLambertMaterial({ color: palette[index % palette.length] }));
    tower.position.set(distance * Math.cos(angle), distance * Math.sin(angle), height / 2);
    group.add(tower);
  }
  return group;
}

// A core that is drawn over everything and keeps its size on screen, a light column and a
// ground disc, so the target is plain from any distance.
function beacon() {
  const group = new THREE.Group();
  const core = new THREE.Mesh(new THREE.SphereGeometry(1, 24, 16),
    new THREE.MeshBasicMaterial({ color: beaconColor, depthTest: false }));
  core.renderOrder = 10;
  const column = new THREE.Mesh(new THREE.CylinderGeometry(1.5, 1.5, 600, 12),
    new THREE.MeshBasicMaterial({ color: beaconColor, transparent: true, opacity: 0.45 }));
  column.rotation.x = Math.PI / 2;
  column.position.z = 300;
  const disc = new THREE.Mesh(new THREE.CircleGeometry(12, 32),
    new THREE.MeshBasicMaterial({ color: beaconColor }));
  group.add(core, column, disc);
  return { group, core, column, disc };
}

export class World {
  constructor(canvas) {
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias: true,
                                              preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(window.devicePixelRatio);
    this.scene = new THREE.Scene();
    this.scene.background = new THREE.Color(0x9cc4e4);
    this.scene.fog = new THREE.Fog(0x9cc4e4, 3000, 9000);
    this.camera = new THREE.PerspectiveCamera(60, 1, 0.5, 20000);
    this.camera.up.set(0, 0, 1);
    this.scene.add(new THREE.HemisphereLight(0xffffff, 0x335533, 2.2));
    const sun = new THREE.DirectionalLight(0xffffff, 1.5);
    sun.position.set(0.4, -0.6, 1);
    this.scene.add(sun, ground(), landmarks());
    this.targetMarks = new THREE.Group();
    this.targetMarks.add(ring(100, 0xffe08a), ring(1000, 0xffffff));
    this.beacon = beacon();
    this.scene.add(this.targetMarks, this.beacon.group);
    const trailPoints = new Float32Array(trailCapacity * 3);
    this.trail = new THREE.Line(new THREE.BufferGeometry(),
                                new THREE.LineBasicMaterial({ color: 0x1f2bff }));
    this.trail.geometry.setAttribute('position', new THREE.BufferAttribute(trailPoints, 3));
    this.trail.geometry.setDrawRange(0, 0);
    this.trail.frustumCulled = false;
    this.trailLength = 0;
    this.scene.add(this.trail);
    this.drawCount = 0;
  }

  resize(width, height) {
    this.renderer.setSize(width, height, false);
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
  }

  clearTrail() {
    this.trailLength = 0;
    this.trail.geometry.setDrawRange(0, 0);
  }

  // The camera's ground track, one point per place it stopped.
  extendTrail(camera) {
    const points = this.trail.geometry.attributes.position;
    const last = this.trailLength - 1;
    if (last >= 0 && points.getX(last) === Math.fround(camera.x) &&
        points.getY(last) === Math.fround(camera.y)) return;
    if (this.trailLength === trailCapacity) {
      points.array.copyWithin(0, 3);
      this.trailLength -= 1;
    }
    points.setXYZ(this.trailLength++, camera.x, camera.y, 0.6);
    points.needsUpdate = true;
    this.trail.geometry.setDrawRange(0, this.trailLength);
  }

  draw(camera, angles, target) {
    this.targetMarks.position.set(target.x, target.y, 0.3);
    this.beacon.group.position.set(target.x, target.y, 0);
    this.beacon.core.position.z = target.z;
    this.beacon.disc.position.z = 0.4;
    this.camera.position.set(camera.x, camera.y, camera.z);
    const distance = this.camera.position.distanceTo(new THREE.Vector3(target.x, target.y,
                                                                       target.z));
    this.beacon.core.scale.setScalar(Math.max(0.5, distance * 0.012));
    this.camera.lookAt(this.camera.position.clone().add(viewDirection(angles)));
    this.extendTrail(camera);
    this.renderer.render(this.scene, this.camera);
    this.drawCount += 1;
  }
}
