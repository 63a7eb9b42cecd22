// The document's embedded 3D model: Base64 text of a GLB or a glTF with embedded data,
// parsed with three's glTF loader. Embedded buffers and images load from data: and blob: URLs.
import {GLTFLoader} from "three/addons/loaders/GLTFLoader.js";
import type {LoadedModel} from "./context";

export interface ModelDocument {
  name?: unknown;
  data?: unknown;
}

function decodeBase64(text: string): ArrayBuffer {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes.buffer;
}

export async function loadModel(model: ModelDocument): Promise<LoadedModel> {
  const name = typeof model.name === "string" ? model.name : "model";
  if (typeof model.data !== "string" || model.data.length === 0) throw new Error(`The 3D model ${name} holds no data`);
  let buffer: ArrayBuffer;
  try {
    buffer = decodeBase64(model.data);
  } catch {
    throw new Error(`The 3D model ${name} is not valid Base64`);
  }
  try {
    const gltf = await new GLTFLoader().parseAsync(buffer, "");
    return {scene: gltf.scene, clips: gltf.animations};
  } catch (error) {
    const reason = error instanceof Error ? error.message : String(error);
    throw new Error(`The 3D model ${name} cannot be loaded: ${reason}`);
  }
}
