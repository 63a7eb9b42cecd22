// Bundles the page's scripts with esbuild and writes them inline into one host.html.
// node build.mjs --modules NODE_MODULES_DIR --out HOST_HTML
import {mkdirSync, readFileSync, renameSync, writeFileSync} from "node:fs";
import {createRequire} from "node:module";
import {dirname, join, resolve} from "node:path";
import {fileURLToPath} from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
if (!options.modules || !options.out) {
  console.error("usage: node build.mjs --modules NODE_MODULES_DIR --out HOST_HTML");
  process.exit(2);
}
const modules = resolve(options.modules);
const esbuild = createRequire(join(modules, "noop.js"))("esbuild");

const common = {
  bundle: true,
  write: false,
  format: "iife",
  platform: "browser",
  target: "es2022",
  minify: true,
  legalComments: "none",
  jsx: "automatic",
  nodePaths: [modules],
  define: {"process.env.NODE_ENV": '"production"'},
  logLevel: "warning",
  metafile: true,
};
// The page's own script, and its three.js part: the part is stored as text that the page
// compiles only when a document first needs three (src/lazyThree.ts).
const main = await esbuild.build({...common, entryPoints: [join(here, "src", "host.tsx")]});
const three = await esbuild.build({
  ...common,
  entryPoints: [join(here, "src", "threeWorld.ts")],
  globalName: "teskThreePart",
});
const threeInMain = Object.keys(Object.values(main.metafile.outputs)[0].inputs).filter((input) =>
  /node_modules\/three\//.test(input),
);
if (threeInMain.length > 0) throw new Error(`three.js must load only through src/lazyThree.ts: ${threeInMain[0]}`);
// Inline in the document, a script must not close its own element.
const inline = (result) => result.outputFiles[0].text.replaceAll("</script", "<\\/script");
const template = readFileSync(join(here, "page.html"), "utf8");
const marker = "<script>/*page-script*/</script>";
const partMarker = "/*three-part*/";
if (!template.includes(marker) || !template.includes(partMarker))
  throw new Error("page.html has no place for the script or its three.js part");
const page = template
  .replace(partMarker, () => inline(three))
  .replace(marker, () => `<script>${inline(main)}</script>`);
if (!page.slice(0, 512).includes("tesk-thumbnail-viewport-v1"))
  throw new Error("the thumbnail viewport marker must stand in the first 512 bytes");

const out = resolve(options.out);
mkdirSync(dirname(out), {recursive: true});
const temporary = `${out}.tmp`;
writeFileSync(temporary, page);
renameSync(temporary, out);
