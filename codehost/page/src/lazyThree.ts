// The page's three.js part (threeWorld.ts), compiled and run the first time a document needs
// it: the build stores it in the page as the text of a script element that does not run, since
// most documents never use three and the page starts much sooner without it.
import type * as ThreeWorld from "./threeWorld";

export type ThreePart = typeof ThreeWorld;

// The id of the element that holds the part's text, and the global it defines when it runs.
const partElement = "tesk-three-part";
const partGlobal = "teskThreePart";

let part: ThreePart | null = null;

export function threePart(): ThreePart {
  if (part) return part;
  const holder = document.getElementById(partElement);
  if (!holder || !holder.textContent) throw new Error("The page has no three.js part");
  const script = document.createElement("script");
  script.textContent = holder.textContent;
  // An inline script runs as it is inserted; it only defines the part's global.
  document.head.appendChild(script);
  script.remove();
  const loaded = (globalThis as Record<string, unknown>)[partGlobal] as ThreePart | undefined;
  if (!loaded) throw new Error("The page's three.js part did not load");
  part = loaded;
  return part;
}
