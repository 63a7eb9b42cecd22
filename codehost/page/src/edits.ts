// Visual edits written back into the TSX source: each rewrites only the text of the element
// it changes, so the rest of the source keeps its formatting and comments.
import type {t} from "./syntax";
import {findAttribute, propertyKey, type Literal, type SourceNode} from "./tree";

export interface TextEdit {
  start: number;
  end: number;
  text: string;
}

export class EditError extends Error {}

export function applyEdits(source: string, edits: TextEdit[]): string {
  const ordered = [...edits].sort((a, b) => b.start - a.start);
  let result = source;
  for (const edit of ordered) result = result.slice(0, edit.start) + edit.text + result.slice(edit.end);
  return result;
}

function isIdentifier(text: string): boolean {
  if (text.length === 0) return false;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    const letter = (code >= 65 && code <= 90) || (code >= 97 && code <= 122) || code === 95 || code === 36;
    const digit = code >= 48 && code <= 57;
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

function isAttributeName(text: string): boolean {
  if (text.length === 0 || !isIdentifier(text[0])) return false;
  for (const character of text) if (!isIdentifier(character) && character !== "-" && !(character >= "0" && character <= "9")) return false;
  return true;
}

// Tags a new element may have: a name, or names joined by dots (a member of a module).
export function isTagName(text: string): boolean {
  return text.split(".").every((part) => isIdentifier(part) || isAttributeName(part));
}

export function checkValue(key: string, value: unknown): Literal {
  if (typeof value === "string" || typeof value === "boolean") return value;
  if (typeof value === "number" && Number.isFinite(value)) return value;
  throw new EditError(`The property ${key} needs a number, a string or a boolean`);
}

function literalText(value: Literal): string {
  return JSON.stringify(value);
}

// An attribute's value: a quoted string where JSX allows one, else an expression.
function attributeValue(value: Literal): string {
  if (typeof value === "string" && !value.includes('"') && !value.includes("\n") && !value.includes("\r"))
    return `"${value}"`;
  return `{${literalText(value)}}`;
}

function memberText(key: string, value: Literal): string {
  return `${isIdentifier(key) ? key : JSON.stringify(key)}: ${literalText(value)}`;
}

function lineStart(source: string, at: number): number {
  const newline = source.lastIndexOf("\n", at - 1);
  return newline + 1;
}

function indentOf(source: string, at: number): string {
  const start = lineStart(source, at);
  let end = start;
  while (end < source.length && (source[end] === " " || source[end] === "\t")) end++;
  return source.slice(start, end);
}

// Whether only blanks stand between the start of the line and `at`.
function startsLine(source: string, at: number): boolean {
  for (let i = lineStart(source, at); i < at; i++) if (source[i] !== " " && source[i] !== "\t") return false;
  return true;
}

function lineOf(source: string, at: number): number {
  let line = 0;
  for (let i = source.indexOf("\n"); i >= 0 && i < at; i = source.indexOf("\n", i + 1)) line++;
  return line;
}

// Where new attributes go: after the last one, or after the tag name.
function attributeEnd(element: t.JSXElement): number {
  const opening = element.openingElement;
  const last = opening.attributes[opening.attributes.length - 1];
  const name = (opening as {typeArguments?: t.Node}).typeArguments ?? opening.typeParameters ?? opening.name;
  return (last ?? name).end ?? 0;
}

function isStyleProperty(key: string): boolean {
  return key !== "cssText" && key !== "length" && key in document.documentElement.style;
}

// Writes `properties` into the element: an attribute the element has keeps that place; CSS
// properties go into its style; anything else becomes an attribute.
export function patchEdits(node: SourceNode, properties: Record<string, unknown>, source: string): TextEdit[] {
  const element = node.element;
  const edits: TextEdit[] = [];
  const newAttributes: string[] = [];
  const newMembers: [string, Literal][] = [];
  for (const [key, raw] of Object.entries(properties)) {
    const value = checkValue(key, raw);
    const attribute = key === "style" ? null : findAttribute(element, key);
    if (attribute) {
      const start = attribute.start ?? 0;
      edits.push({start, end: attribute.end ?? start, text: `${key}=${attributeValue(value)}`});
    } else if (isStyleProperty(key)) {
      newMembers.push([key, value]);
    } else if (isAttributeName(key)) {
      newAttributes.push(`${key}=${attributeValue(value)}`);
    } else {
      throw new EditError(`${key} is no attribute name`);
    }
  }
  if (newMembers.length > 0) edits.push(...styleEdits(element, newMembers, source));
  if (newAttributes.length > 0) {
    const at = attributeEnd(element);
    edits.push({start: at, end: at, text: newAttributes.map((text) => ` ${text}`).join("")});
  }
  return edits;
}

function styleEdits(element: t.JSXElement, members: [string, Literal][], source: string): TextEdit[] {
  const style = findAttribute(element, "style");
  if (!style) {
    const at = attributeEnd(element);
    return [{start: at, end: at, text: ` style={{${members.map(([key, value]) => memberText(key, value)).join(", ")}}}`}];
  }
  if (!style.value || style.value.type !== "JSXExpressionContainer" || style.value.expression.type === "JSXEmptyExpression")
    throw new EditError("The element's style is not an object that can be edited");
  const expression = style.value.expression;
  if (expression.type !== "ObjectExpression") {
    // A style computed elsewhere: its members stay and the new ones follow.
    const start = expression.start ?? 0;
    const end = expression.end ?? start;
    const added = members.map(([key, value]) => memberText(key, value)).join(", ");
    return [{start, end, text: `{...${source.slice(start, end)}, ${added}}`}];
  }
  const edits: TextEdit[] = [];
  const missing: [string, Literal][] = [];
  for (const [key, value] of members) {
    let found: t.ObjectProperty | null = null;
    for (const property of expression.properties)
      if (property.type === "ObjectProperty" && propertyKey(property) === key) found = property;
    if (found && !found.shorthand) {
      edits.push({start: found.value.start ?? 0, end: found.value.end ?? 0, text: literalText(value)});
    } else if (found) {
      edits.push({start: found.start ?? 0, end: found.end ?? 0, text: memberText(key, value)});
    } else {
      missing.push([key, value]);
    }
  }
  if (missing.length === 0) return edits;
  const open = expression.start ?? 0;
  const close = (expression.end ?? open + 1) - 1;
  const last = expression.properties[expression.properties.length - 1];
  if (!last) {
    edits.push({start: open + 1, end: close, text: missing.map(([key, value]) => memberText(key, value)).join(", ")});
    return edits;
  }
  const lastEnd = last.end ?? close;
  const multiLine = lineOf(source, last.start ?? 0) !== lineOf(source, open);
  const comma = source.indexOf(",", lastEnd);
  const trailingComma = comma >= 0 && comma < close && source.slice(lastEnd, comma).trim() === "";
  if (multiLine) {
    const indent = indentOf(source, last.start ?? 0);
    const lines = missing.map(([key, value]) => `\n${indent}${memberText(key, value)},`).join("");
    if (trailingComma) edits.push({start: comma + 1, end: comma + 1, text: lines});
    else edits.push({start: lastEnd, end: lastEnd, text: `,${lines.slice(0, -1)}`});
  } else {
    const inline = missing.map(([key, value]) => memberText(key, value)).join(", ");
    if (trailingComma) edits.push({start: comma + 1, end: comma + 1, text: ` ${inline},`});
    else edits.push({start: lastEnd, end: lastEnd, text: `, ${inline}`});
  }
  return edits;
}

// The JSX of a new element with that tag and text.
function elementText(tag: string, text: string): string {
  if (text === "") return `<${tag} />`;
  let plain = text.trim() === text;
  for (const character of text) if ("{}<>\n\r".includes(character)) plain = false;
  return `<${tag}>${plain ? text : `{${JSON.stringify(text)}}`}</${tag}>`;
}

// Adds a new element as the last child of `parent`, on a line of its own when the parent's
// children stand on lines of their own.
export function addEdits(parent: SourceNode, tag: string, text: string, source: string): TextEdit[] {
  if (!isTagName(tag)) throw new EditError(`${tag} is no element tag`);
  const element = parent.element;
  const child = elementText(tag, text);
  if (!element.closingElement) {
    const opening = element.openingElement;
    const end = opening.end ?? 0;
    const at = attributeEnd(element);
    const name = source.slice(opening.name.start ?? 0, opening.name.end ?? 0);
    return [{start: at, end, text: `>${child}</${name}>`}];
  }
  let last: t.Node | null = null;
  for (const node of element.children) {
    if (node.type === "JSXText" && node.value.trim() === "") continue;
    last = node;
  }
  const closing = element.closingElement.start ?? 0;
  if (last) {
    const at = last.end ?? closing;
    if (startsLine(source, last.start ?? 0)) return [{start: at, end: at, text: `\n${indentOf(source, last.start ?? 0)}${child}`}];
    return [{start: at, end: at, text: child}];
  }
  const at = element.openingElement.end ?? closing;
  if (lineOf(source, at) !== lineOf(source, closing))
    return [{start: at, end: at, text: `\n${indentOf(source, closing)}  ${child}`}];
  return [{start: at, end: at, text: child}];
}

// Removes the element with its children; an element alone on its line takes the line with it.
export function removeEdits(node: SourceNode, source: string): TextEdit[] {
  if (!node.parent || !node.directChild)
    throw new EditError("Only an element inside another element's children can be removed");
  let start = node.element.start ?? 0;
  const end = node.element.end ?? start;
  let after = end;
  while (after < source.length && (source[after] === " " || source[after] === "\t")) after++;
  const endsLine = after >= source.length || source[after] === "\n" || source[after] === "\r";
  if (startsLine(source, start) && endsLine) {
    const lineBegin = lineStart(source, start);
    start = lineBegin > 0 ? lineBegin - 1 : lineBegin;
    if (start > 0 && source[start - 1] === "\r") start--;
  }
  return [{start, end, text: ""}];
}
