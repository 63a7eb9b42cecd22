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

const result = await esbuild.build({
  entryPoints: [join(here, "src", "host.tsx")],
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
});
let script = result.outputFiles[0].text;
// Inline in the document, the script must not close its own element.
script = script.replaceAll("</script", "<\\/script");
const template = readFileSync(join(here, "page.html"), "utf8");
const marker = "<script>/*page-script*/</script>";
if (!template.includes(marker)) throw new Error("page.html has no place for the script");
const page = template.replace(marker, () => `<script>${script}</script>`);
if (!page.slice(0, 512).includes("tesk-thumbnail-viewport-v1"))
  throw new Error("the thumbnail viewport marker must stand in the first 512 bytes");

const out = resolve(options.out);
mkdirSync(dirname(out), {recursive: true});
const temporary = `${out}.tmp`;
writeFileSync(temporary, page);
renameSync(temporary, out);
