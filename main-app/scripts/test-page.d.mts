// Types of the page bundler used by the browser tests and benchmarks.
export function bundleTestPage(options: {
  entry: string;
  outfile: string;
  jit?: boolean;
  minify?: boolean;
}): Promise<void>;
export function bundleGlobalStyles(dir: string): Promise<void>;
export function copyEngineWasm(dir: string): void;
export function bundleKitStyles(dir: string): Promise<void>;
export function buildComponentPage(options: {
  entry: string;
  dir: string;
  tag: string;
  namespaces?: string[];
  minify?: boolean;
}): Promise<void>;
