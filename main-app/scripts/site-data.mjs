// Puts the editions and translations into the built site: `shared-assets/`
// (the configuration folders as folder 0 and again under the build number, the
// shared images) and `i18n/`, both at the site root. Typed sources and build
// scripts stay behind. Run after `ng build` (and after emit-configs):
//   node scripts/site-data.mjs [site]       (default dist/browser)
import { cpSync, readFileSync, rmSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const appDir = fileURLToPath(new URL('..', import.meta.url));
const sourceRoot = resolve(appDir, '..');
const site = resolve(process.argv[2] ?? join(appDir, 'dist', 'browser'));

/** The build number, read from the one place the application takes it from. */
export function buildNumber() {
  const model = readFileSync(join(appDir, 'shell', 'config', 'model.ts'), 'utf8');
  const match = /export const BUILD_NUMBER = (\d+);/.exec(model);
  if (!match) throw new Error('BUILD_NUMBER not found in shell/config/model.ts');
  return Number(match[1]);
}

const isSource = (path) => /\.(ts|mts)$/.test(path);
const keep = (path) => !isSource(path);

const assets = join(sourceRoot, 'shared-assets');
const target = join(site, 'shared-assets');
rmSync(target, { recursive: true, force: true });
cpSync(join(assets, '0'), join(target, '0'), { recursive: true, filter: keep });
cpSync(join(assets, '0'), join(target, String(buildNumber())), { recursive: true, filter: keep });
cpSync(join(assets, 'img'), join(target, 'img'), { recursive: true, filter: keep });

rmSync(join(site, 'i18n'), { recursive: true, force: true });
cpSync(join(sourceRoot, 'i18n'), join(site, 'i18n'), { recursive: true });

console.log(`${basename(site)}: shared-assets (folders 0 and ${buildNumber()}) and i18n copied`);
