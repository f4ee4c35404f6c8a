import { bootstrapApplication } from '@angular/platform-browser';

import { getDesktopConfig, interceptExternalLinks, preFlight } from './shell';
import { App } from './app/app';
import { buildAppConfig } from './app/app.config';
import { timedBootStep } from './app/boot-marks';

async function main(): Promise<void> {
  if (getDesktopConfig()) interceptExternalLinks();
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
