// The modules an animation source may import, each as the namespace object that the compiled
// source's require() answers. Nothing else resolves: the page loads no code from anywhere.
import * as React from "react";
import * as ReactDOM from "react-dom";
import * as animation from "./animation";
import {threePart} from "./lazyThree";
import * as scene3d from "./scene3d";

type Namespace = Readonly<Record<string, unknown>>;

function namespace(exports: object, defaultExport: unknown): Namespace {
  return Object.freeze({...exports, default: defaultExport, __esModule: true});
}

function commonJs(module: object): Namespace {
  const exports = ((module as {default?: unknown}).default ?? module) as object;
  return namespace(exports, exports);
}

// Each made when a source first imports it: three's is the page's lazily compiled part.
const makers: ReadonlyMap<string, () => Namespace> = new Map([
  ["react", () => commonJs(React)],
  ["react-dom", () => commonJs(ReactDOM)],
  [
    "three",
    () => {
      const {THREE} = threePart();
      return namespace(THREE, THREE);
    },
  ],
  ["@tesk/animation", () => namespace(animation, undefined)],
  ["@tesk/animation/3d", () => namespace(scene3d, undefined)],
]);
const made = new Map<string, Namespace>();

export function knownModule(name: string): boolean {
  return makers.has(name);
}

export function unknownModuleMessage(name: string): string {
  return `Cannot find module "${name}": an animation may import only ${[...makers.keys()].join(", ")}`;
}

export function requireModule(name: string): Namespace {
  const known = made.get(name);
  if (known) return known;
  const maker = makers.get(name);
  if (!maker) throw new Error(unknownModuleMessage(name));
  const found = maker();
  made.set(name, found);
  return found;
}
