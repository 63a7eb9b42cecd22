// The TSX parser of the page: @babel/parser with the jsx and typescript plugins, and a walk
// over the tree it gives, with every node's place in the source.
import {parse} from "@babel/parser";
import type * as t from "@babel/types";

export type {t};

export class SourceError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "SyntaxError";
  }
}

export function parseSource(source: string): t.File {
  try {
    return parse(source, {sourceType: "module", plugins: ["jsx", "typescript"], errorRecovery: false});
  } catch (error) {
    throw new SourceError(error instanceof Error ? error.message : String(error));
  }
}

const skipped = new Set(["loc", "start", "end", "extra", "range", "leadingComments", "trailingComments", "innerComments"]);

function isNode(value: unknown): value is t.Node {
  return typeof value === "object" && value !== null && typeof (value as {type?: unknown}).type === "string";
}

// The child nodes of `node`, in the order they stand in the source.
export function childNodes(node: t.Node): t.Node[] {
  const children: t.Node[] = [];
  for (const key of Object.keys(node)) {
    if (skipped.has(key)) continue;
    const value = (node as unknown as Record<string, unknown>)[key];
    if (Array.isArray(value)) {
      for (const item of value) if (isNode(item)) children.push(item);
    } else if (isNode(value)) {
      children.push(value);
    }
  }
  return children.sort((a, b) => (a.start ?? 0) - (b.start ?? 0));
}

// Visits every node below `root` depth first, in source order; `visit` answering false skips
// that node's children.
export function walk(root: t.Node, visit: (node: t.Node, ancestors: readonly t.Node[]) => boolean | void) {
  const ancestors: t.Node[] = [];
  const step = (node: t.Node) => {
    if (visit(node, ancestors) === false) return;
    ancestors.push(node);
    for (const child of childNodes(node)) step(child);
    ancestors.pop();
  };
  step(root);
}

function stringLiteral(node: t.Node | null | undefined): string | null {
  return node && node.type === "StringLiteral" ? node.value : null;
}

// Every module a source names: static imports and re-exports (type-only ones left out, as
// they vanish from the compiled code), dynamic import() and require() calls.
export function importedModules(file: t.File): string[] {
  const names: string[] = [];
  walk(file.program, (node) => {
    switch (node.type) {
      case "ImportDeclaration":
        if (node.importKind !== "type" && node.importKind !== "typeof") names.push(node.source.value);
        return false;
      case "ExportNamedDeclaration":
      case "ExportAllDeclaration":
        if (node.source && node.exportKind !== "type") names.push(node.source.value);
        return undefined;
      case "TSImportEqualsDeclaration":
        if (node.importKind !== "type" && node.moduleReference.type === "TSExternalModuleReference")
          names.push(node.moduleReference.expression.value);
        return false;
      case "ImportExpression": {
        const name = stringLiteral(node.source);
        names.push(name ?? "");
        return undefined;
      }
      case "CallExpression": {
        const callee = node.callee;
        const byName = callee.type === "Identifier" && callee.name === "require";
        if (callee.type === "Import" || byName) {
          const name = stringLiteral(node.arguments[0] as t.Node | undefined);
          names.push(name ?? "");
        }
        return undefined;
      }
      default:
        return undefined;
    }
  });
  return names;
}
