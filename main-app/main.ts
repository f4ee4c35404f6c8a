import { bootstrapApplication } from '@angular/platform-browser';

import { getDesktopConfig, interceptExternalLinks, preFlight, startEngineLoad } from './shell/providers';
import { App } from './app/app';
import { buildAppConfig } from './app/app.config';
import { timedBootStep } from './app/boot-marks';

async function main(): Promise<void> {
  if (getDesktopConfig()) interceptExternalLinks();
  // The module compiles while the configurations load; the start-up waits for it (and reports a
  // failure then).
  startEngineLoad().catch(() => undefined);
  let loaded;
  try {
    loaded = await timedBootStep('preflight', preFlight);
  } catch (error) {
    // No component tree without a configuration: the splash screen stays.
    console.error(error);
    return;
  }
  await bootstrapApplication(App, buildAppConfig(loaded)).catch((err) => console.error(err));
}

void main();
