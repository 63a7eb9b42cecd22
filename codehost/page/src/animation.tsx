// The run-time that animation sources import as "@tesk/animation": the frame and video
// configuration of the page's timeline, the full-canvas layout box and the motion helpers.
import React, {useContext} from "react";
import {TimelineContext, type VideoConfig} from "./context";

export type {VideoConfig};

export function useCurrentFrame(): number {
  return useContext(TimelineContext).frame;
}

export function useVideoConfig(): VideoConfig {
  return useContext(TimelineContext).config;
}

type DivProps = React.HTMLAttributes<HTMLDivElement> & {ref?: React.Ref<HTMLDivElement>};

// A box over the whole canvas that lays out its children in a column.
export function AbsoluteFill({style, ...rest}: DivProps) {
  return (
    <div
      {...rest}
      style={{
        position: "absolute",
        top: 0,
        left: 0,
        right: 0,
        bottom: 0,
        width: "100%",
        height: "100%",
        display: "flex",
        flexDirection: "column",
        ...style,
      }}
    />
  );
}

// Shows its children from frame `from` on, for `durationInFrames` frames, with the frame
// counted from its own start.
export function Sequence({
  from = 0,
  durationInFrames = Infinity,
  children,
  style,
  ...rest
}: DivProps & {from?: number; durationInFrames?: number}) {
  const timeline = useContext(TimelineContext);
  const local = timeline.frame - from;
  if (local < 0 || local >= durationInFrames) return null;
  const config = Number.isFinite(durationInFrames) ? {...timeline.config, durationInFrames} : timeline.config;
  return (
    <TimelineContext.Provider value={{frame: local, config}}>
      <AbsoluteFill {...rest} style={style}>
        {children}
      </AbsoluteFill>
    </TimelineContext.Provider>
  );
}

export type EasingFunction = (t: number) => number;

// A cubic Bézier timing curve from (0, 0) to (1, 1) through the two control points.
function bezier(x1: number, y1: number, x2: number, y2: number): EasingFunction {
  const curve = (a: number, b: number, t: number) => 3 * a * (1 - t) * (1 - t) * t + 3 * b * (1 - t) * t * t + t * t * t;
  const slope = (a: number, b: number, t: number) =>
    3 * a * (1 - t) * (1 - t) + 6 * (b - a) * (1 - t) * t + 3 * (1 - b) * t * t;
  return (x: number) => {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    let t = x;
    for (let i = 0; i < 8; i++) {
      const d = slope(x1, x2, t);
      if (Math.abs(d) < 1e-6) break;
      t -= (curve(x1, x2, t) - x) / d;
    }
    if (t < 0 || t > 1 || Math.abs(curve(x1, x2, t) - x) > 1e-5) {
      let low = 0;
      let high = 1;
      t = x;
      for (let i = 0; i < 40; i++) {
        if (curve(x1, x2, t) < x) low = t;
        else high = t;
        t = (low + high) / 2;
      }
    }
    return curve(y1, y2, t);
  };
}

export const Easing = {
  linear: (t: number) => t,
  ease: bezier(0.25, 0.1, 0.25, 1),
  quad: (t: number) => t * t,
  cubic: (t: number) => t * t * t,
  sin: (t: number) => 1 - Math.cos((t * Math.PI) / 2),
  circle: (t: number) => 1 - Math.sqrt(1 - t * t),
  exp: (t: number) => (t === 0 ? 0 : Math.pow(2, 10 * (t - 1))),
  bezier,
  in: (easing: EasingFunction) => easing,
  out: (easing: EasingFunction) => (t: number) => 1 - easing(1 - t),
  inOut: (easing: EasingFunction) => (t: number) => (t < 0.5 ? easing(t * 2) / 2 : 1 - easing((1 - t) * 2) / 2),
};

export type Extrapolation = "extend" | "clamp" | "identity";

export interface InterpolateOptions {
  easing?: EasingFunction;
  extrapolateLeft?: Extrapolation;
  extrapolateRight?: Extrapolation;
}

function checkRange(range: readonly number[], name: string) {
  if (!Array.isArray(range) || range.length < 2) throw new Error(`interpolate: ${name} needs at least two numbers`);
  for (const value of range) {
    if (typeof value !== "number" || Number.isNaN(value)) throw new Error(`interpolate: ${name} holds a value that is not a number`);
  }
}

// Maps `input` through the piecewise linear function given by the two ranges.
export function interpolate(
  input: number,
  inputRange: readonly number[],
  outputRange: readonly number[],
  options: InterpolateOptions = {},
): number {
  checkRange(inputRange, "inputRange");
  checkRange(outputRange, "outputRange");
  if (inputRange.length !== outputRange.length)
    throw new Error("interpolate: inputRange and outputRange must have the same length");
  for (let i = 1; i < inputRange.length; i++) {
    if (inputRange[i] < inputRange[i - 1]) throw new Error("interpolate: inputRange must not decrease");
  }
  let segment = 1;
  while (segment < inputRange.length - 1 && input > inputRange[segment]) segment++;
  const inLow = inputRange[segment - 1];
  const inHigh = inputRange[segment];
  const outLow = outputRange[segment - 1];
  const outHigh = outputRange[segment];
  const {easing = Easing.linear, extrapolateLeft = "extend", extrapolateRight = "extend"} = options;

  let value = input;
  if (value < inLow) {
    if (extrapolateLeft === "identity") return value;
    if (extrapolateLeft === "clamp") value = inLow;
  }
  if (value > inHigh) {
    if (extrapolateRight === "identity") return value;
    if (extrapolateRight === "clamp") value = inHigh;
  }
  if (outLow === outHigh) return outLow;
  if (inLow === inHigh) return value <= inLow ? outLow : outHigh;
  const progress = easing((value - inLow) / (inHigh - inLow));
  return outLow + progress * (outHigh - outLow);
}

export interface SpringConfig {
  damping: number;
  mass: number;
  stiffness: number;
  overshootClamping: boolean;
}

export interface SpringOptions {
  frame: number;
  fps: number;
  config?: Partial<SpringConfig>;
  from?: number;
  to?: number;
  delay?: number;
  durationInFrames?: number;
}

// The progress (0 at rest, 1 at the target) of a damped spring released from rest, `t`
// seconds after release.
function springProgress(t: number, {damping, mass, stiffness}: SpringConfig): number {
  if (t <= 0) return 0;
  const omega = Math.sqrt(stiffness / mass);
  const zeta = damping / (2 * Math.sqrt(stiffness * mass));
  const x0 = -1;
  let x: number;
  if (zeta < 1) {
    const omegaD = omega * Math.sqrt(1 - zeta * zeta);
    x = Math.exp(-zeta * omega * t) * (x0 * Math.cos(omegaD * t) + ((zeta * omega * x0) / omegaD) * Math.sin(omegaD * t));
  } else if (zeta === 1) {
    x = (x0 + omega * x0 * t) * Math.exp(-omega * t);
  } else {
    const root = Math.sqrt(zeta * zeta - 1);
    const r1 = -omega * (zeta - root);
    const r2 = -omega * (zeta + root);
    const c2 = (-r1 * x0) / (r2 - r1);
    x = (x0 - c2) * Math.exp(r1 * t) + c2 * Math.exp(r2 * t);
  }
  return 1 + x;
}

// How long the spring takes until it stays within a thousandth of its target.
function settleSeconds(config: SpringConfig): number {
  const step = 1 / 240;
  let settled = 0;
  for (let t = 0; t < 60; t += step) {
    if (Math.abs(1 - springProgress(t, config)) > 0.001) settled = t + step;
    else if (t - settled > 1) break;
  }
  return Math.max(settled, step);
}

// The value of a spring animation from `from` to `to` at `frame`.
export function spring({frame, fps, config = {}, from = 0, to = 1, delay = 0, durationInFrames}: SpringOptions): number {
  if (!(fps > 0)) throw new Error("spring: fps must be a positive number");
  const full: SpringConfig = {damping: 10, mass: 1, stiffness: 100, overshootClamping: false, ...config};
  if (!(full.mass > 0) || !(full.stiffness > 0) || !(full.damping >= 0))
    throw new Error("spring: mass and stiffness must be positive and damping not negative");
  let seconds = (frame - delay) / fps;
  if (durationInFrames !== undefined && durationInFrames > 0) seconds *= settleSeconds(full) / (durationInFrames / fps);
  let progress = springProgress(seconds, full);
  if (full.overshootClamping && progress > 1) progress = 1;
  return from + (to - from) * progress;
}
