// The run-time that 3D sources import as "@tesk/animation/3d": a three.js scene drawn with
// WebGL over the whole canvas, set up once and animated at every frame.
import React, {useContext, useLayoutEffect, useRef} from "react";
import * as THREE from "three";
import {clone as cloneSkinned} from "three/addons/utils/SkeletonUtils.js";
import {ModelContext, PixelScaleContext, TimelineContext} from "./context";

export interface SetupContext {
  scene: THREE.Scene;
  stage: THREE.Group;
  model: THREE.Object3D | null;
  camera: THREE.PerspectiveCamera;
  renderer: THREE.WebGLRenderer;
}

export interface FrameContext {
  scene: THREE.Scene;
  stage: THREE.Group;
  model: THREE.Object3D | null;
  camera: THREE.PerspectiveCamera;
  renderer: THREE.WebGLRenderer;
  clips: THREE.AnimationClip[];
  // Seconds since the animation's start, and the frame it shows.
  time: number;
  frame: number;
}

export interface Scene3DProps {
  setup?: (context: SetupContext) => void;
  animate?: (context: FrameContext) => void;
  // Field of view of the camera in degrees.
  fov?: number;
  style?: React.CSSProperties;
  className?: string;
}

interface World {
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

function dispose(world: World) {
  world.scene.traverse((object) => {
    const mesh = object as THREE.Mesh;
    mesh.geometry?.dispose();
    const materials = Array.isArray(mesh.material) ? mesh.material : mesh.material ? [mesh.material] : [];
    for (const material of materials) material.dispose();
  });
  world.renderer.dispose();
  world.renderer.forceContextLoss();
}

export function Scene3D({setup, animate, fov = 45, style, className, ...rest}: Scene3DProps) {
  const {frame, config} = useContext(TimelineContext);
  const loaded = useContext(ModelContext);
  const pixelScale = useContext(PixelScaleContext);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const worldRef = useRef<World | null>(null);

  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return undefined;
    const renderer = makeRenderer(canvas);
    const scene = new THREE.Scene();
    const camera = new THREE.PerspectiveCamera(fov, config.width / config.height, 0.05, 2000);
    camera.position.set(0, 1.6, 5);
    camera.lookAt(0, 0, 0);
    const stage = new THREE.Group();
    stage.name = "stage";
    scene.add(stage);
    // Each document parses its model once; a fresh scene takes its own copy of it.
    const model = loaded ? fitted(cloneSkinned(loaded.scene)) : null;
    if (model) stage.add(model);
    const world: World = {renderer, scene, stage, camera, model: model ? model.children[0] : null};
    setup?.({scene, stage, model: world.model, camera, renderer});
    worldRef.current = world;
    return () => {
      worldRef.current = null;
      dispose(world);
    };
    // The world is made again for a new setup, model or canvas; every frame only animates it.
  }, [setup, loaded, config.width, config.height, fov]);

  useLayoutEffect(() => {
    const world = worldRef.current;
    if (!world) return;
    world.renderer.setPixelRatio(pixelScale);
    world.renderer.setSize(config.width, config.height, false);
    world.camera.aspect = config.width / config.height;
    world.camera.updateProjectionMatrix();
    animate?.({
      ...world,
      clips: loaded ? loaded.clips : [],
      time: frame / config.fps,
      frame,
    });
    world.renderer.render(world.scene, world.camera);
  });

  return (
    <canvas
      {...rest}
      ref={canvasRef}
      className={className}
      style={{position: "absolute", left: 0, top: 0, width: "100%", height: "100%", display: "block", ...style}}
    />
  );
}
