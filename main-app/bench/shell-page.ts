// The page the shell benchmark runs in Chromium: 1,000 translated labels
// switched between two loaded languages, and 10,000 calls of the date
// formatter. Angular compiles the component at run time (no CLI build).
import '@angular/compiler';
import {
  ApplicationRef,
  ChangeDetectionStrategy,
  Component,
  createComponent,
  provideZonelessChangeDetection,
} from '@angular/core';
import { createApplication } from '@angular/platform-browser';
import { TranslateCompiler, TranslatePipe, TranslateService, provideTranslateService } from '@ngx-translate/core';
import { MESSAGE_FORMAT_CONFIG, TranslateMessageFormatCompiler } from 'ngx-translate-messageformat-compiler';

import { DateFormatService } from '../shell/date/date-format.service';
import { MESSAGE_FORMAT_OPTIONS } from '../shell/i18n/options';

declare global {
  interface Window {
    benchInput: {
      en: Record<string, string>;
      de: Record<string, string>;
      labels: number;
      runs: number;
      formats: number;
    };
    benchResult?: unknown;
  }
}

const PARAMS = { index: 3, count: 3, denominator: 4, winner: 5, loser: 6, place: 7, state: 'running', chars: '%' };

@Component({
  selector: 'bench-labels',
  imports: [TranslatePipe],
  template: `@for (key of keys; track $index) {
    <span>{{ key | translate: params }}</span>
  }`,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
class LabelsComponent {
  keys: string[] = [];
  readonly params = PARAMS;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function run(): Promise<void> {
  const { en, de, labels, runs, formats } = window.benchInput;
  const app = await createApplication({
    providers: [
      provideZonelessChangeDetection(),
      provideTranslateService({ compiler: { provide: TranslateCompiler, useClass: TranslateMessageFormatCompiler } }),
      { provide: MESSAGE_FORMAT_CONFIG, useValue: MESSAGE_FORMAT_OPTIONS },
    ],
  });
  const translate = app.injector.get(TranslateService);
  translate.setTranslation('en', en);
  translate.setTranslation('de', de);
  translate.setFallbackLang('en');
  translate.use('en');

  const host = document.createElement('div');
  document.body.appendChild(host);
  const ref = createComponent(LabelsComponent, { environmentInjector: app.injector, hostElement: host });
  const keys = Object.keys(en);
  ref.instance.keys = Array.from({ length: labels }, (_, i) => keys[i % keys.length]);
  app.injector.get(ApplicationRef).attachView(ref.hostView);
  const appRef = app.injector.get(ApplicationRef);
  appRef.tick();
  const firstLabel = () => host.querySelector('span')?.textContent ?? '';
  const rendered = { en: firstLabel() };

  // Each switch: the language change and the rendering it causes, measured to the end of the tick.
  const switches: number[] = [];
  for (let i = 0; i < runs; i++) {
    const lang = i % 2 === 0 ? 'de' : 'en';
    const start = performance.now();
    translate.use(lang);
    appRef.tick();
    switches.push(performance.now() - start);
  }
  translate.use('de');
  appRef.tick();
  const deLabel = firstLabel();

  const dates = app.injector.get(DateFormatService);
  const base = Date.UTC(2026, 9, 28, 14, 5, 9);
  const presets = ['date', 'dateTime', 'dateTimeSeconds', 'time'] as const;
  dates.format(base);
  const formatRuns: number[] = [];
  let sample = '';
  for (let r = 0; r < runs; r++) {
    const start = performance.now();
    for (let i = 0; i < formats; i++) sample = dates.format(base + i * 60000, presets[i & 3]);
    formatRuns.push(performance.now() - start);
  }

  window.benchResult = {
    labels: host.querySelectorAll('span').length,
    switchMedianMs: median(switches),
    switchMaxMs: Math.max(...switches),
    formatMedianMs: median(formatRuns),
    formatMaxMs: Math.max(...formatRuns),
    rendered: { ...rendered, de: deLabel },
    sample,
  };
}

run().catch((error) => {
  window.benchResult = { error: String(error?.stack ?? error) };
});
