// The node tree of the current source and the editing actions on it: the JSX factory marks
// every rendered element with its node's id, select and pick find nodes on the canvas,
// preview changes the rendered element only, and patch, add and remove rewrite the source.
import React from "react";
import {errorText, finite, isObject, send} from "./bridge";
import {addEdits, applyEdits, EditError, patchEdits, removeEdits, type TextEdit} from "./edits";
import {AbsoluteFill, Sequence} from "./animation";
import {Scene3D} from "./scene3d";
import type {t} from "./syntax";
import {buildTree, markedSource, type Literal, type SourceNode, type SourceTree} from "./tree";

const nodeAttribute = "__teskNode";
const domAttribute = "data-tesk-node";

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

// What the editor needs of the page.
export interface EditHost {
  // Draws the current state again.
  render(): void;
  // Makes `source` the current document's source when it compiles; the error text otherwise.
  replaceSource(source: string): string | null;
  // Canvas pixels per view pixel of the host, and whether a document failed to compile.
  scale(): {x: number; y: number};
  broken(): boolean;
}

// Components of the run-time that hand their other props to their own element.
const forwarding = new Set<unknown>([AbsoluteFill, Sequence, Scene3D]);

// The element of a node drawn by a component of the source: it has no box of its own.
function NodeMark({id, children}: {id: string; children?: React.ReactNode}) {
  return React.createElement("tesk-node", {[domAttribute]: id, style: {display: "contents"}}, children);
}

function isComponent(type: unknown): boolean {
  return typeof type === "function" || (typeof type === "object" && type !== null && "$$typeof" in type);
}

class ActionError extends Error {}

export class NodeEditor {
  private host: EditHost | null = null;
  private tree: SourceTree | null = null;
  private previews = new Map<string, Record<string, unknown>>();
  private selected: string | null = null;
  private lastRect: string | null = null;
  private treeDue = false;

  readonly Fragment = React.Fragment;
  readonly h = (type: unknown, props: Record<string, unknown> | null, ...children: unknown[]): unknown => {
    const create = React.createElement as (type: unknown, props: unknown, ...children: unknown[]) => unknown;
    if (!props || typeof props[nodeAttribute] !== "string") return create(type, props, ...children);
    const {[nodeAttribute]: id, ...rest} = props as Record<string, unknown> & {[nodeAttribute]: string};
    const preview = this.previews.get(id);
    const next = preview ? this.withPreview(id, rest, preview) : rest;
    if (typeof type === "string" || forwarding.has(type)) return create(type, {...next, [domAttribute]: id}, ...children);
    if (isComponent(type)) {
      const {key, ...inner} = next;
      return create(NodeMark, {id, key}, create(type, inner, ...children));
    }
    return create(type, next, ...children);
  };

  attach(host: EditHost) {
    this.host = host;
  }

  // The tree of `source` and the source to compile for it, its elements marked with their ids.
  mark(source: string, file: t.File): {tree: SourceTree; marked: string} {
    const tree = buildTree(source, file);
    return {tree, marked: markedSource(tree, nodeAttribute)};
  }

  // That tree's source has compiled and is current now.
  adopt(tree: SourceTree) {
    this.tree = tree;
    if (this.selected && !tree.byId.has(this.selected)) this.selected = null;
  }

  // A new document or an edit drops every preview; the tree goes out after the next render.
  documentChanged() {
    this.previews.clear();
    this.treeDue = true;
  }

  afterRender() {
    if (this.treeDue) {
      this.treeDue = false;
      send("tree", {nodes: this.tree ? this.tree.roots.map((node) => this.describe(node)) : []});
    }
    if (this.selected) this.sendRect(false);
  }

  act(action: unknown, request: unknown) {
    try {
      if (!isObject(action)) throw new ActionError("An action must be an object");
      if (!this.host || !this.tree) throw new ActionError("There is no animation to edit");
      if (this.host.broken()) throw new ActionError("The animation's source does not compile; nothing was changed");
      switch (action.type) {
        case "select":
          return this.select(this.node(action.id).id);
        case "pick":
          return this.pick(action.x, action.y);
        case "preview":
          return this.preview(this.node(action.id), action.properties);
        case "patch": {
          const node = this.node(action.id);
          return this.edit(patchEdits(node, this.properties(action.properties), this.tree.source), request);
        }
        case "add": {
          const parent = this.node(action.id);
          const tag = typeof action.tag === "string" ? action.tag : "";
          const text = typeof action.text === "string" ? action.text : "";
          return this.edit(addEdits(parent, tag, text, this.tree.source), request);
        }
        case "remove":
          return this.edit(removeEdits(this.node(action.id), this.tree.source), request);
        default:
          throw new ActionError(`Unknown action ${JSON.stringify(action.type ?? null)}`);
      }
    } catch (error) {
      const message = error instanceof ActionError || error instanceof EditError ? error.message : errorText(error);
      send("error", {message});
    }
  }

  private node(id: unknown): SourceNode {
    const node = typeof id === "string" ? this.tree?.byId.get(id) : undefined;
    if (!node) throw new ActionError(`No element has the id ${JSON.stringify(id ?? null)}`);
    return node;
  }

  private properties(value: unknown): Record<string, unknown> {
    if (!isObject(value) || Object.keys(value).length === 0) throw new ActionError("The action names no properties");
    return value;
  }

  private select(id: string | null) {
    this.selected = id;
    send("selected", {id: id ?? ""});
    this.sendRect(true);
  }

  private pick(x: unknown, y: unknown) {
    const canvasX = finite(x);
    const canvasY = finite(y);
    if (canvasX === null || canvasY === null) throw new ActionError("A pick needs the numbers x and y");
    const scale = this.host!.scale();
    const stage = document.getElementById("stage")!.getBoundingClientRect();
    const found = document
      .elementsFromPoint(stage.left + canvasX * scale.x, stage.top + canvasY * scale.y)
      .map((element) => element.closest(`[${domAttribute}]`))
      .find((element) => element !== null);
    const id = found?.getAttribute(domAttribute) ?? null;
    this.select(id && this.tree!.byId.has(id) ? id : null);
  }

  private preview(node: SourceNode, properties: unknown) {
    const values = this.properties(properties);
    this.previews.set(node.id, {...(this.previews.get(node.id) ?? {}), ...values});
    this.host!.render();
  }

  private edit(edits: TextEdit[], request: unknown) {
    const source = applyEdits(this.tree!.source, edits);
    const failure = this.host!.replaceSource(source);
    if (failure !== null) throw new ActionError(`The edit would break the animation (${failure}); nothing was changed`);
    send("source", {request: finite(request) ?? 0, source});
  }

  // Preview values over the element's own props: CSS properties into its style.
  private withPreview(id: string, props: Record<string, unknown>, preview: Record<string, unknown>) {
    const node = this.tree?.byId.get(id);
    const next: Record<string, unknown> = {...props};
    const style: Record<string, unknown> = isObject(props.style) ? {...props.style} : {};
    let styled = false;
    for (const [key, value] of Object.entries(preview)) {
      const attribute = node && key in node.attributes;
      if (!attribute && key !== "cssText" && key in document.documentElement.style) {
        style[key] = value;
        styled = true;
      } else {
        next[key] = value;
      }
    }
    if (styled) next.style = style;
    return next;
  }

  private element(id: string): Element | null {
    return document.querySelector(`[${domAttribute}="${CSS.escape(id)}"]`);
  }

  // The element's box in canvas pixels; an element without a box of its own spans its children.
  private rectOf(element: Element): Rect | null {
    const scale = this.host!.scale();
    const stage = document.getElementById("stage")!.getBoundingClientRect();
    let box: DOMRect | null = null;
    const gather = (target: Element) => {
      if (getComputedStyle(target).display === "contents") {
        for (const child of Array.from(target.children)) gather(child);
        return;
      }
      const r = target.getBoundingClientRect();
      box = box
        ? new DOMRect(
            Math.min(box.left, r.left),
            Math.min(box.top, r.top),
            Math.max(box.right, r.right) - Math.min(box.left, r.left),
            Math.max(box.bottom, r.bottom) - Math.min(box.top, r.top),
          )
        : r;
    };
    gather(element);
    if (!box) return null;
    const found = box as DOMRect;
    return {
      x: (found.left - stage.left) / scale.x,
      y: (found.top - stage.top) / scale.y,
      width: found.width / scale.x,
      height: found.height / scale.y,
    };
  }

  private sendRect(always: boolean) {
    const element = this.selected ? this.element(this.selected) : null;
    const rect = element ? this.rectOf(element) : null;
    const text = JSON.stringify(rect);
    if (!always && text === this.lastRect) return;
    this.lastRect = text;
    send("rect", {rect});
  }

  private describe(node: SourceNode): Record<string, unknown> {
    const properties: Record<string, Literal> = {...node.attributes, ...node.style};
    const described: Record<string, unknown> = {
      id: node.id,
      tag: node.tag,
      text: node.text,
      properties,
      editable: node.tag !== "Fragment" && node.tag !== "React.Fragment",
      children: node.children.map((child) => this.describe(child)),
    };
    const element = this.element(node.id);
    if (element) {
      described.rect = this.rectOf(element);
      const computed = getComputedStyle(element);
      described.computed = {
        left: computed.left,
        top: computed.top,
        width: computed.width,
        height: computed.height,
        position: computed.position,
      };
    }
    return described;
  }
}

export const nodeEditor = new NodeEditor();
