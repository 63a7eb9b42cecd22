// The page's messages to the host: console lines of "TESK:" and one JSON object.
export function send(event: string, fields: Record<string, unknown> = {}) {
  console.log("TESK:" + JSON.stringify({event, ...fields}));
}

export function errorText(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  return String(error);
}

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function finite(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}
