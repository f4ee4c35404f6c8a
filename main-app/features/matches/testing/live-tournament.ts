// A running tournament in the real tournament service, for the tests of the match pages.
import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { readFileSync } from 'node:fs';
import { Subject } from 'rxjs';
import { vi } from 'vitest';

import { buildDefaultStageOptions, type StageOptions } from '@zel/engine';

import { TournamentDbService, TournamentService } from '../../../storage';
import { freshIndexedDb, storageProviders } from '../../../storage/testing';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';

export { loadTestEngine } from '../../../storage/testing';

const texts = (ns: string, lang: string) => JSON.parse(readFileSync(`../i18n/${ns}/${lang}.json`, 'utf8'));

/** Test bed providers and texts of the match pages over a real tournament service; gives the service. */
export async function openTestTournament(id: string, providers: unknown[] = []): Promise<TournamentService> {
  freshIndexedDb();
  storageProviders();
  TestBed.configureTestingModule({
    providers: [
      provideKitTesting(),
      { provide: Router, useValue: { url: '/', events: new Subject(), navigate: vi.fn(), navigateByUrl: vi.fn() } },
      ...(providers as []),
    ],
  });
  useKitTexts({ en: texts('tournament', 'en'), de: texts('tournament', 'de') });
  const service = TestBed.inject(TournamentService);
  await service.newTournament({ id });
  return service;
}

export async function closeTestTournament(service: TournamentService): Promise<void> {
  await service.destroy();
  await TestBed.inject(TournamentDbService).close();
}

export interface LiveDiscipline {
  disciplineId: string;
  stageId: string;
  groupId: string;
}

/** Adds a discipline of `players` new players (ids p<prefix>1, ...) in `mode`, ready to start. */
export async function addDiscipline(
  service: TournamentService,
  name: string,
  players: number,
  options: { mode?: string; stageOptions?: StageOptions; prefix?: string } = {},
): Promise<LiveDiscipline> {
  const m = service.manager;
  const d = await m.addDisciplineWithStage(
    name,
    name.slice(0, 1),
    'Prelim',
    'single',
    (options.mode ?? 'swiss') as 'swiss',
    { ...buildDefaultStageOptions(), ...(options.stageOptions ?? {}) },
    {},
  );
  const prefix = options.prefix ?? name.slice(0, 1).toLowerCase();
  await m.addEntriesToDiscipline(
    Array.from({ length: players }, (_, i) => ({
      _id: `${prefix}${i + 1}`,
      type: 'player' as const,
      firstName: 'P',
      lastName: `${prefix.toUpperCase()}${i + 1}`,
    })),
    d._id as string,
  );
  const stageId = service.reader.stagesByDiscipline(d._id as string)[0]._id;
  return { disciplineId: d._id as string, stageId, groupId: '' };
}

/** Starts the discipline's stage as the pages do (matches announced by hand); gives its first group. */
export async function startDiscipline(service: TournamentService, discipline: LiveDiscipline): Promise<LiveDiscipline> {
  await service.startStages([discipline.stageId]);
  return { ...discipline, groupId: service.reader.groupsByStage(discipline.stageId)[0]._id };
}

/** Waits until `check` holds (streams debounce their notifications). */
export async function until(check: () => boolean, what = 'the condition', timeout = 3000): Promise<void> {
  const end = Date.now() + timeout;
  while (!check()) {
    if (Date.now() > end) throw new Error('Timed out waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}
