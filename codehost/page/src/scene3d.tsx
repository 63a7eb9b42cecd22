// The run-time that 3D sources import as "@tesk/animation/3d": a three.js scene drawn with
// WebGL over the whole canvas, set up once and animated at every frame.
import React, {useContext, useLayoutEffect, useRef} from "react";
import type * as THREE from "three";
import {ModelContext, PixelScaleContext, TimelineContext} from "./context";
import {threePart} from "./lazyThree";
import type {World} from "./threeWorld";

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

export function Scene3D({setup, animate, fov = 45, style, className, ...rest}: Scene3DProps) {
  const {frame, config} = useContext(TimelineContext);
  const loaded = useContext(ModelContext);
  const pixelScale = useContext(PixelScaleContext);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const worldRef = useRef<World | null>(null);

  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return undefined;
    const three = threePart();
    const world: World = three.makeWorld(canvas, fov, config.width / config.height, loaded);
    const {renderer, scene, stage, camera} = world;
    setup?.({scene, stage, model: world.model, camera, renderer});
    worldRef.current = world;
    return () => {
      worldRef.current = null;
      three.disposeWorld(world);
    };
    // The world is made again for a new setup, model or canvas; every frame only animates it.
  }, [setup, loaded, config.width, config.height, fov]);

  useLayoutEffect(() => {
    const world = worldRef.current;
    if (!world) return;
    const three = threePart();
    three.sizeWorld(world, pixelScale, config.width, config.height);
    animate?.({
      ...world,
      clips: loaded ? loaded.clips : [],
      time: frame / config.fps,
      frame,
    });
    three.drawWorld(world);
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
