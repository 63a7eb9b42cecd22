// Everything of the page that runs three.js: its namespace for sources, the document's 3D model
// and the world that Scene3D draws. The build puts this part in the page as text that is only
// compiled when a document first needs it (see lazyThree.ts), so that 2D documents never pay for
// parsing and running three.
import * as THREE from "three";
import {GLTFLoader} from "three/addons/loaders/GLTFLoader.js";
import {clone as cloneSkinned} from "three/addons/utils/SkeletonUtils.js";
import type {LoadedModel} from "./context";

export {THREE};

// The document's embedded 3D model: Base64 text of a GLB or a glTF with embedded data,
// parsed with three's glTF loader. Embedded buffers and images load from data: and blob: URLs.
export interface ModelDocument {
  name?: unknown;
  data?: unknown;
}

function decodeBase64(text: string): ArrayBuffer {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes.buffer;
}

export async function loadModel(model: ModelDocument): Promise<LoadedModel> {
  const name = typeof model.name === "string" ? model.name : "model";
  if (typeof model.data !== "string" || model.data.length === 0) throw new Error(`The 3D model ${name} holds no data`);
  let buffer: ArrayBuffer;
  try {
    buffer = decodeBase64(model.data);
  } catch {
    throw new Error(`The 3D model ${name} is not valid Base64`);
  }
  try {
    const gltf = await new GLTFLoader().parseAsync(buffer, "");
    return {scene: gltf.scene, clips: gltf.animations};
  } catch (error) {
    const reason = error instanceof Error ? error.message : String(error);
    throw new Error(`The 3D model ${name} cannot be loaded: ${reason}`);
  }
}

export interface World {
  renderer: THREE.WebGLRenderer;
  scene: THREE.Scene;
  stage: THREE.Group;
  camera: THREE.PerspectiveCamera;
  model: THREE.Object3D | null;
}

function makeRenderer(canvas: HTMLCanvasElement): THREE.WebGLRenderer {
  // three reports a context it cannot make by throwing; a blank frame would hide it.
  const probe = canvas.getContext("webgl2", {alpha: true, antialias: true, preserveDrawingBuffer: true});
  if (!probe) throw new Error("WebGL is not available: the browser could not create a WebGL 2 context");
  return new THREE.WebGLRenderer({canvas, context: probe, alpha: true, antialias: true, preserveDrawingBuffer: true});
}

// Centres the model on the origin and scales it to fit a 2-unit cube, so that models made in
// any unit show at the camera's default distance; its own nodes (and their animations) stay.
function fitted(model: THREE.Object3D): THREE.Object3D {
  const holder = new THREE.Group();
  holder.name = "model";
  holder.add(model);
  const box = new THREE.Box3().setFromObject(model);
  if (!box.isEmpty()) {
    const size = box.getSize(new THREE.Vector3());
    const largest = Math.max(size.x, size.y, size.z);
    const scale = largest > 0 ? 2 / largest : 1;
    const centre = box.getCenter(new THREE.Vector3());
    model.position.sub(centre);
    holder.scale.setScalar(scale);
  }
  return holder;
}

// A fresh scene on `canvas`, with its own copy of the document's model (each document parses its
// model once).
export function makeWorld(
  canvas: HTMLCanvasElement,
  fov: number,
  aspect: number,
  loaded: LoadedModel | null,
): World {
  const renderer = makeRenderer(canvas);
  const scene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(fov, aspect, 0.05, 2000);
  camera.position.set(0, 1.6, 5);
  camera.lookAt(0, 0, 0);
  const stage = new THREE.Group();
  stage.name = "stage";
  scene.add(stage);
  const model = loaded ? fitted(cloneSkinned(loaded.scene)) : null;
  if (model) stage.add(model);
  return {renderer, scene, stage, camera, model: model ? model.children[0] : null};
}

export function sizeWorld(world: World, pixelScale: number, width: number, height: number) {
  world.renderer.setPixelRatio(pixelScale);
  world.renderer.setSize(width, height, false);
  world.camera.aspect = width / height;
  world.camera.updateProjectionMatrix();
}

export function drawWorld(world: World) {
  world.renderer.render(world.scene, world.camera);
}

export function disposeWorld(world: World) {
  world.scene.traverse((object) => {
    const mesh = object as THREE.Mesh;
    mesh.geometry?.dispose();
    const materials = Array.isArray(mesh.material) ? mesh.material : mesh.material ? [mesh.material] : [];
    for (const material of materials) material.dispose();
  });
  world.renderer.dispose();
  world.renderer.forceContextLoss();
}
