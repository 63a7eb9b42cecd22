// Compiles an animation's TSX source into its component: parsed and checked with the TSX
// parser, turned into plain JavaScript by sucrase, and run as a module whose imports resolve
// to the page's bundled modules only.
import type React from "react";
import {transform} from "sucrase";
import {knownModule, requireModule, unknownModuleMessage} from "./modules";
import {importedModules, parseSource, SourceError, type t} from "./syntax";

export interface JsxFactory {
  h: (type: unknown, props: Record<string, unknown> | null, ...children: unknown[]) => unknown;
  Fragment: unknown;
}

export interface CompiledAnimation {
  component: React.ComponentType<Record<string, unknown>>;
  name: string;
  defaultProps: Record<string, unknown>;
}

function errorText(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  return String(error);
}

export class CompileError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "CompileError";
  }
}

// The imports of a parsed source that the page cannot satisfy, as one message; null when all resolve.
export function importProblem(file: t.File): string | null {
  for (const name of importedModules(file)) {
    if (name === "") return "Cannot import a module whose name is only known at run time";
    if (!knownModule(name)) return unknownModuleMessage(name);
  }
  return null;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// `marked` is the source to compile (the document's source, possibly with the page's own
// attributes added); `file` its parse. Throws CompileError with the message to report.
export function compileAnimation(marked: string, file: t.File, factory: JsxFactory): CompiledAnimation {
  const problem = importProblem(file);
  if (problem) throw new CompileError(problem);
  let code: string;
  try {
    code = transform(marked, {
      transforms: ["typescript", "jsx", "imports"],
      jsxPragma: "__tesk.h",
      jsxFragmentPragma: "__tesk.Fragment",
      production: true,
      filePath: "animation.tsx",
    }).code;
  } catch (error) {
    throw new CompileError(errorText(error instanceof Error ? new SourceError(error.message) : error));
  }
  const module: {exports: Record<string, unknown>} = {exports: {}};
  try {
    const run = new Function("exports", "require", "module", "__tesk", `${code}\n//# sourceURL=animation.tsx`);
    run(module.exports, requireModule, module, factory);
  } catch (error) {
    throw new CompileError(errorText(error));
  }
  const exports = module.exports;
  const component = exports.default;
  if (typeof component !== "function" && !(isPlainObject(component) && "$$typeof" in component))
    throw new CompileError("The animation has no component: its module must export one as default");
  const defaults = exports.defaultProps;
  const named = component as {displayName?: unknown; name?: unknown};
  const name =
    (typeof named.displayName === "string" && named.displayName) ||
    (typeof named.name === "string" && named.name) ||
    "Animation";
  return {
    component: component as React.ComponentType<Record<string, unknown>>,
    name,
    defaultProps: isPlainObject(defaults) ? defaults : {},
  };
}

export function syntaxMessage(error: unknown): string {
  return errorText(error);
}

export {parseSource};
