// The modules an animation source may import, each as the namespace object that the compiled
// source's require() answers. Nothing else resolves: the page loads no code from anywhere.
import * as React from "react";
import * as ReactDOM from "react-dom";
import * as THREE from "three";
import * as animation from "./animation";
import * as scene3d from "./scene3d";

type Namespace = Readonly<Record<string, unknown>>;

function namespace(exports: object, defaultExport: unknown): Namespace {
  return Object.freeze({...exports, default: defaultExport, __esModule: true});
}

function commonJs(module: {default?: unknown}): Namespace {
  const exports = (module.default ?? module) as object;
  return namespace(exports, exports);
}

const modules: ReadonlyMap<string, Namespace> = new Map([
  ["react", commonJs(React)],
  ["react-dom", commonJs(ReactDOM)],
  ["three", namespace(THREE, THREE)],
  ["@tesk/animation", namespace(animation, undefined)],
  ["@tesk/animation/3d", namespace(scene3d, undefined)],
]);

export function knownModule(name: string): boolean {
  return modules.has(name);
}

export function unknownModuleMessage(name: string): string {
  return `Cannot find module "${name}": an animation may import only ${[...modules.keys()].join(", ")}`;
}

export function requireModule(name: string): Namespace {
  const found = modules.get(name);
  if (!found) throw new Error(unknownModuleMessage(name));
  return found;
}
