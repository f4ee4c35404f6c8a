// The page of the printing browser test: a running swiss tournament built with the engine, the
// print service on it with the real generator, and a button that prints the active matches'
// score sheets as the print dialog's Generate does. Angular compiles at run time (no CLI build).
import '@angular/compiler';
import { provideZonelessChangeDetection } from '@angular/core';
import { createApplication } from '@angular/platform-browser';
import { TranslateCompiler, TranslateService, provideTranslateService } from '@ngx-translate/core';
import { MESSAGE_FORMAT_CONFIG, TranslateMessageFormatCompiler } from 'ngx-translate-messageformat-compiler';

import { loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../engine/ts/src/module';
import { PrintLogoLoader, TournamentPrintService } from '../features/print';
import { players, startedStage } from '../features/print/pdf/testing/print-fixtures';
import { MESSAGE_FORMAT_OPTIONS } from '../shell/i18n/options';
import { TournamentService } from '../storage';

declare global {
  interface Window {
    printInput: { texts: Record<string, string> };
    printReady?: { active: Array<{ home: string; away: string; court: string }> };
  }
}

async function start(): Promise<void> {
  await loadEngine(engineModuleFactory, { wasmUrl: 'zel-engine.wasm' });
  const fixture = await startedStage('Spring Cup', 'swiss', players('p', 14), 4);
  const app = await createApplication({
    providers: [
      provideZonelessChangeDetection(),
      provideTranslateService({
        fallbackLang: 'en',
        compiler: { provide: TranslateCompiler, useClass: TranslateMessageFormatCompiler },
      }),
      { provide: MESSAGE_FORMAT_CONFIG, useValue: MESSAGE_FORMAT_OPTIONS },
      { provide: TournamentService, useValue: { reader: fixture.reader, tournamentId: fixture.tournamentId } },
      { provide: PrintLogoLoader, useValue: { loadLogoLargeForPdf: async () => undefined } },
    ],
  });
  const translate = app.injector.get(TranslateService);
  translate.setTranslation('en', window.printInput.texts);
  translate.use('en');
  const printer = app.injector.get(TournamentPrintService);
  const button = document.createElement('button');
  button.dataset['testid'] = 'print-generate';
  button.textContent = translate.instant('TOURNAMENT-PRINT_BTN-GENERATE_PDF');
  button.addEventListener('click', () => void printer.generateScoreSheets(fixture.stageId, undefined, undefined, true));
  document.body.appendChild(button);
  const name = (id: string) => {
    const entry = fixture.reader.entryById(id);
    return `${entry.firstName} ${entry.lastName}`;
  };
  window.printReady = {
    active: fixture.reader.activeMatchesByTournament(fixture.tournamentId).map((a) => {
      const match = fixture.reader.matchById(a.matchId);
      const court = fixture.reader.courtById(a.courtId);
      return {
        home: name(match.entries[0] as string),
        away: name(match.entries[1] as string),
        court: court?.name ?? String(court?.number),
      };
    }),
  };
}

start().catch((error) => console.error(error));
