// What the page hands to the run-time of a render; not part of what sources import.
import {createContext} from "react";
import type * as THREE from "three";

export interface VideoConfig {
  fps: number;
  durationInFrames: number;
  width: number;
  height: number;
}

export interface Timeline {
  frame: number;
  config: VideoConfig;
}

export const TimelineContext = createContext<Timeline>({
  frame: 0,
  config: {fps: 30, durationInFrames: 1, width: 1920, height: 1080},
});

// The document's 3D model, parsed once per document.
export interface LoadedModel {
  scene: THREE.Object3D;
  clips: THREE.AnimationClip[];
}

export const ModelContext = createContext<LoadedModel | null>(null);

// Device pixels per canvas pixel: below 1 when a thumbnail draws the whole canvas small.
export const PixelScaleContext = createContext<number>(1);
