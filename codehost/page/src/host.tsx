// The code-animation page: window.teskHost.update takes each batch of the host, compiles the
// document's source when a new revision arrives, renders its component at the asked time and
// reports what it drew.
import React, {Component, type ReactNode} from "react";
import {flushSync} from "react-dom";
import {createRoot} from "react-dom/client";
import {errorText, finite, isObject, send} from "./bridge";
import {CompileError, compileAnimation, parseSource, syntaxMessage, type CompiledAnimation} from "./compile";
import {ModelContext, PixelScaleContext, TimelineContext, type LoadedModel} from "./context";
import {threePart} from "./lazyThree";
import {nodeEditor} from "./nodes";
import type {SourceTree} from "./tree";

interface Viewport {
  width: number;
  height: number;
  scaleX: number;
  scaleY: number;
}

// What one document became: kept whole until a later document compiles.
interface Compiled {
  document: Record<string, unknown>;
  source: string;
  tree: SourceTree;
  animation: CompiledAnimation;
  modelData: string | null;
  model: LoadedModel | null;
}

class Boundary extends Component<{onError: (error: unknown) => void; children: ReactNode}, {failed: boolean}> {
  state = {failed: false};
  static getDerivedStateFromError() {
    return {failed: true};
  }
  componentDidCatch(error: unknown) {
    this.props.onError(error);
  }
  render() {
    return this.state.failed ? null : this.props.children;
  }
}

const stage = document.getElementById("stage") as HTMLDivElement;
// Errors reach the page's own boundary; React's default reports on the console would become
// error events of their own.
const root = createRoot(stage, {
  onCaughtError: () => {},
  onUncaughtError: () => {},
  onRecoverableError: () => {},
});

let current: Compiled | null = null;
let revision: number | null = null;
let time = 0;
let duration = 0;
let viewport: Viewport | null = null;
// The latest document did not compile: its error stands until a later one does.
let compileFailed = false;
// A compile succeeded and no render has said so yet.
let validDue = false;
let reportedError: string | null = null;
let renderFailed = false;
let boundaryKey = 0;

function reportError(message: string) {
  if (message === reportedError) return;
  reportedError = message;
  send("error", {message});
}

function readViewport(value: unknown): Viewport | null {
  if (!isObject(value)) return null;
  const width = finite(value.width);
  const height = finite(value.height);
  const scaleX = finite(value.scaleX);
  const scaleY = finite(value.scaleY);
  if (!width || !height || !scaleX || !scaleY || width <= 0 || height <= 0 || scaleX <= 0 || scaleY <= 0) return null;
  return {width, height, scaleX, scaleY};
}

function framesPerSecond(document: Record<string, unknown>): number {
  const fps = finite(document.fps);
  return fps !== null && fps >= 1 && fps <= 240 ? fps : 30;
}

function canvasSize(): {width: number; height: number} {
  return viewport
    ? {width: viewport.width, height: viewport.height}
    : {width: window.innerWidth, height: window.innerHeight};
}

function canvasScale(): {x: number; y: number} {
  return viewport ? {x: viewport.scaleX, y: viewport.scaleY} : {x: 1, y: 1};
}

// Draws the current state and reports how that went; answers whether the component rendered
// without an error.
function render(): boolean {
  return settle(draw());
}

function settle(failure: string | null): boolean {
  if (failure !== null) {
    reportError(failure);
  } else if (!compileFailed && (validDue || reportedError !== null)) {
    validDue = false;
    reportedError = null;
    send("valid");
  }
  nodeEditor.afterRender();
  return failure === null;
}

// Draws the current state; answers the component's error, null when it rendered.
function draw(): string | null {
  const {width, height} = canvasSize();
  const scale = canvasScale();
  stage.style.width = `${width}px`;
  stage.style.height = `${height}px`;
  stage.style.transform = viewport ? `scale(${scale.x}, ${scale.y})` : "";
  if (!current) {
    flushSync(() => root.render(null));
    return null;
  }
  const fps = framesPerSecond(current.document);
  const durationInFrames = Math.max(1, Math.round((duration * fps) / 1000));
  let frame = Math.max(0, Math.round((time * fps) / 1000));
  if (duration > 0) frame = Math.min(frame, durationInFrames - 1);
  const props = {...current.animation.defaultProps, ...(isObject(current.document.props) ? current.document.props : {})};
  // A boundary that caught an error renders nothing until it is made anew.
  if (renderFailed) boundaryKey++;
  let failure: unknown = null;
  let failed = false;
  const Animation = current.animation.component;
  flushSync(() =>
    root.render(
      <TimelineContext.Provider value={{frame, config: {fps, durationInFrames, width, height}}}>
        <ModelContext.Provider value={current!.model}>
          <PixelScaleContext.Provider value={Math.min(1, Math.max(scale.x, scale.y))}>
            <Boundary
              key={boundaryKey}
              onError={(error) => {
                failed = true;
                failure = error;
              }}
            >
              <Animation {...props} />
            </Boundary>
          </PixelScaleContext.Provider>
        </ModelContext.Provider>
      </TimelineContext.Provider>,
    ),
  );
  renderFailed = failed;
  return failed ? errorText(failure) : null;
}

function sendMetadata(compiled: Compiled) {
  const props = {...compiled.animation.defaultProps, ...(isObject(compiled.document.props) ? compiled.document.props : {})};
  send("metadata", {props, component: compiled.animation.name});
}

function compile(source: string): {tree: SourceTree; animation: CompiledAnimation} {
  const file = parseSource(source);
  const {tree, marked} = nodeEditor.mark(source, file);
  return {tree, animation: compileAnimation(marked, file, nodeEditor)};
}

function errorMessage(error: unknown): string {
  return error instanceof CompileError ? error.message : syntaxMessage(error);
}

// Makes `document` current when it compiles; otherwise reports why and keeps the last one.
async function load(document: Record<string, unknown>) {
  const source = typeof document.source === "string" ? document.source : "";
  const model = isObject(document.model3D) ? document.model3D : null;
  const modelData = model && typeof model.data === "string" ? model.data : null;
  try {
    const {tree, animation} = current && current.source === source ? current : compile(source);
    let loaded: LoadedModel | null = null;
    if (model) loaded = current && current.modelData === modelData ? current.model : await threePart().loadModel(model);
    adopt({document, source, tree, animation, modelData, model: loaded});
    compileFailed = false;
    validDue = true;
    sendMetadata(current!);
  } catch (error) {
    compileFailed = true;
    reportError(errorMessage(error));
  }
}

function adopt(compiled: Compiled) {
  current = compiled;
  nodeEditor.adopt(compiled.tree);
  nodeEditor.documentChanged();
}

// An edit's new source: current when it compiles and renders, drawn at once; otherwise the
// last source stays and the reason is answered.
function replaceSource(source: string): string | null {
  const previous = current;
  if (!previous) return "There is no animation to edit";
  try {
    const {tree, animation} = compile(source);
    adopt({...previous, document: {...previous.document, source}, source, tree, animation});
  } catch (error) {
    return errorMessage(error);
  }
  const failure = draw();
  if (failure !== null) {
    adopt(previous);
    render();
    return failure;
  }
  settle(null);
  sendMetadata(current!);
  return null;
}

nodeEditor.attach({render, replaceSource, scale: canvasScale, broken: () => compileFailed});

async function apply(update: Record<string, unknown>) {
  const request = update.request;
  try {
    if ("thumbnailViewport" in update) viewport = readViewport(update.thumbnailViewport);
    if (isObject(update.document)) {
      const next = finite(update.revision);
      if (next === null || next !== revision) {
        revision = next;
        await load(update.document);
      }
    }
    const nextTime = finite(update.time);
    if (nextTime !== null) time = Math.max(0, nextTime);
    const nextDuration = finite(update.duration);
    if (nextDuration !== null) duration = Math.max(0, nextDuration);
    render();
    if (Array.isArray(update.actions)) {
      for (const action of update.actions) nodeEditor.act(action, request);
    }
  } catch (error) {
    reportError(errorText(error));
  } finally {
    if (request !== undefined)
      send("paint", {request, capture: update.capture === true, time: Math.trunc(time)});
  }
}

let queue: Promise<void> = Promise.resolve();

declare global {
  interface Window {
    teskHost: {update: (update: unknown) => void};
  }
}

window.teskHost = {
  update(update: unknown) {
    if (!isObject(update)) return;
    // Batches run one after another: a model still loading holds the ones behind it.
    queue = queue.then(() => apply(update));
  },
};
