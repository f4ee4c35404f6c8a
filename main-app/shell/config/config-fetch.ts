// The two-step fetch shared by both configuration loaders: the file of the
// build's folder, and on any failure the same file of folder 0.

/** "Missing properties in config: " and the missing keys, when any of `keys` is not a key of `record`. */
export function assertKeys(record: unknown, keys: readonly string[]): void {
  const isRecord = typeof record === 'object' && record !== null && !Array.isArray(record);
  // A key present with any value, even null, counts as present.
  const missing = keys.filter((key) => !isRecord || !Object.prototype.hasOwnProperty.call(record, key));
  if (missing.length > 0) throw new Error(`Missing properties in config: ${missing.join(', ')}`);
}

export function configFileUrl(folder: number | string, id: string, file: string): string {
  return `/shared-assets/${folder}/app-configurations/${encodeURIComponent(id)}/${file}`;
}

async function fetchJson(url: string): Promise<unknown> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`Could not load ${url}: HTTP ${response.status}`);
  return JSON.parse(await response.text()) as unknown;
}

/**
 * The validated file of the id's folder under the build number; on any failure
 * (network, status, parse, validation) the one of folder 0, whose failure is
 * passed on unchanged.
 */
export async function fetchConfigWithFallback<T>(
  id: string,
  buildNumber: number,
  file: string,
  validate: (record: unknown) => void,
): Promise<T> {
  try {
    const record = await fetchJson(configFileUrl(buildNumber, id, file));
    validate(record);
    return record as T;
  } catch {
    const record = await fetchJson(configFileUrl(0, id, file));
    validate(record);
    return record as T;
  }
}
