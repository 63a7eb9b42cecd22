// The JSX elements of an animation's source as a tree of nodes. Each node's id comes from its
// place in the source: the top-level declaration it stands in, then the tag and the count of
// earlier siblings with that tag at every level. An edit elsewhere leaves an id as it was.
import {walk, type t} from "./syntax";

export type Literal = string | number | boolean;

export interface SourceNode {
  id: string;
  tag: string;
  text: string;
  element: t.JSXElement;
  parent: SourceNode | null;
  children: SourceNode[];
  // The element is one of its parent's children in the JSX (not inside an expression).
  directChild: boolean;
  // Literal attributes and literal members of a style object, as the source writes them.
  attributes: Record<string, Literal>;
  style: Record<string, Literal>;
}

export interface SourceTree {
  source: string;
  roots: SourceNode[];
  byId: Map<string, SourceNode>;
}

function tagName(name: t.JSXOpeningElement["name"]): string {
  switch (name.type) {
    case "JSXIdentifier":
      return name.name;
    case "JSXNamespacedName":
      return `${name.namespace.name}:${name.name.name}`;
    case "JSXMemberExpression":
      return `${tagName(name.object)}.${name.property.name}`;
  }
}

// The name a top-level statement declares, for the ids of the elements inside it.
function declaredName(statement: t.Statement): string {
  switch (statement.type) {
    case "FunctionDeclaration":
    case "ClassDeclaration":
      return statement.id?.name ?? "default";
    case "VariableDeclaration": {
      const target = statement.declarations[0]?.id;
      return target && target.type === "Identifier" ? target.name : "module";
    }
    case "ExportDefaultDeclaration": {
      const inner = statement.declaration;
      if ((inner.type === "FunctionDeclaration" || inner.type === "ClassDeclaration") && inner.id) return inner.id.name;
      return "default";
    }
    case "ExportNamedDeclaration":
      return statement.declaration ? declaredName(statement.declaration) : "module";
    default:
      return "module";
  }
}

export function literalValue(node: t.Node | null | undefined): Literal | undefined {
  if (!node) return undefined;
  switch (node.type) {
    case "StringLiteral":
    case "NumericLiteral":
    case "BooleanLiteral":
      return node.value;
    case "TemplateLiteral":
      return node.expressions.length === 0 ? node.quasis[0].value.cooked ?? undefined : undefined;
    case "UnaryExpression":
      if (node.operator === "-" && node.argument.type === "NumericLiteral") return -node.argument.value;
      return undefined;
    case "JSXExpressionContainer":
      return node.expression.type === "JSXEmptyExpression" ? undefined : literalValue(node.expression);
    case "TSAsExpression":
    case "TSSatisfiesExpression":
    case "ParenthesizedExpression":
      return literalValue(node.expression);
    default:
      return undefined;
  }
}

export function propertyKey(property: t.ObjectProperty): string | null {
  if (property.computed) return property.key.type === "StringLiteral" ? property.key.value : null;
  if (property.key.type === "Identifier") return property.key.name;
  if (property.key.type === "StringLiteral") return property.key.value;
  if (property.key.type === "NumericLiteral") return String(property.key.value);
  return null;
}

export function styleObject(element: t.JSXElement): t.ObjectExpression | null {
  const style = findAttribute(element, "style");
  if (!style || !style.value || style.value.type !== "JSXExpressionContainer") return null;
  const expression = style.value.expression;
  return expression.type === "ObjectExpression" ? expression : null;
}

export function findAttribute(element: t.JSXElement, name: string): t.JSXAttribute | null {
  let found: t.JSXAttribute | null = null;
  for (const attribute of element.openingElement.attributes) {
    if (attribute.type === "JSXAttribute" && attribute.name.type === "JSXIdentifier" && attribute.name.name === name)
      found = attribute;
  }
  return found;
}

function collapse(text: string): string {
  let result = "";
  let space = false;
  for (const character of text) {
    const blank = character === " " || character === "\n" || character === "\t" || character === "\r";
    if (blank) {
      space = result.length > 0;
      continue;
    }
    if (space) result += " ";
    space = false;
    result += character;
  }
  return result;
}

// A short text for the node: its literal text, else the source of its first expression child.
function shortText(element: t.JSXElement, source: string): string {
  let text = "";
  let expression = "";
  for (const child of element.children) {
    if (child.type === "JSXText") {
      text += child.value;
    } else if (child.type === "JSXExpressionContainer") {
      const value = literalValue(child);
      if (typeof value === "string" || typeof value === "number") text += String(value);
      else if (!expression && child.expression.type !== "JSXEmptyExpression")
        expression = source.slice(child.start ?? 0, child.end ?? 0);
    }
  }
  let result = collapse(text) || collapse(expression);
  if (result.length > 40) result = `${result.slice(0, 39)}…`;
  return result;
}

function literals(element: t.JSXElement): {attributes: Record<string, Literal>; style: Record<string, Literal>} {
  const attributes: Record<string, Literal> = {};
  const style: Record<string, Literal> = {};
  for (const attribute of element.openingElement.attributes) {
    if (attribute.type !== "JSXAttribute" || attribute.name.type !== "JSXIdentifier") continue;
    const name = attribute.name.name;
    if (name === "style" || name === "key" || name === "ref") continue;
    const value = attribute.value === null ? true : literalValue(attribute.value);
    if (value !== undefined) attributes[name] = value;
  }
  const object = styleObject(element);
  for (const property of object?.properties ?? []) {
    if (property.type !== "ObjectProperty") continue;
    const key = propertyKey(property);
    const value = literalValue(property.value);
    if (key !== null && value !== undefined) style[key] = value;
  }
  return {attributes, style};
}

export function buildTree(source: string, file: t.File): SourceTree {
  const roots: SourceNode[] = [];
  const byId = new Map<string, SourceNode>();
  const counts = new Map<string, number>();
  const nextId = (prefix: string, tag: string) => {
    const key = `${prefix}/${tag}`;
    const count = counts.get(key) ?? 0;
    counts.set(key, count + 1);
    return `${key}:${count}`;
  };
  for (const statement of file.program.body) {
    const scope = declaredName(statement);
    const open: SourceNode[] = [];
    walk(statement, (node, ancestors) => {
      while (open.length > 0 && !ancestors.includes(open[open.length - 1].element)) open.pop();
      if (node.type !== "JSXElement") return undefined;
      const parent = open.length > 0 ? open[open.length - 1] : null;
      const tag = tagName(node.openingElement.name);
      const direct = parent !== null && ancestors[ancestors.length - 1] === parent.element;
      const {attributes, style} = literals(node);
      const sourceNode: SourceNode = {
        id: nextId(parent ? parent.id : scope, tag),
        tag,
        text: shortText(node, source),
        element: node,
        parent,
        children: [],
        directChild: direct,
        attributes,
        style,
      };
      (parent ? parent.children : roots).push(sourceNode);
      byId.set(sourceNode.id, sourceNode);
      open.push(sourceNode);
      return undefined;
    });
  }
  return {source, roots, byId};
}

// The source with each element's id written into it as the attribute the page's JSX factory reads.
export function markedSource(tree: SourceTree, attribute: string): string {
  const insertions: {at: number; text: string}[] = [];
  for (const node of tree.byId.values()) {
    const opening = node.element.openingElement;
    const at = (opening.typeArguments ?? opening.typeParameters ?? opening.name).end ?? 0;
    insertions.push({at, text: ` ${attribute}="${node.id}"`});
  }
  insertions.sort((a, b) => a.at - b.at);
  let result = "";
  let last = 0;
  for (const {at, text} of insertions) {
    result += tree.source.slice(last, at) + text;
    last = at;
  }
  return result + tree.source.slice(last);
}
