// The flow over a real engine tournament, driven as the search box drives it.
import { Injector } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { vi } from 'vitest';

import { TournamentServiceBase } from '../../../../storage';
import { SnackBarService } from '../../../../ui-kit';
import { provideKitTesting, useKitTexts } from '../../../../ui-kit/testing';
import { SearchModel, type SearchItem, type SearchItemRow } from '../../../../players';
import { CheckInTournament } from '../../testing';
import { createEntryFlow, type EntryFlowController } from '../entry-flow.controller';
import type { EntryFlowMode } from '../entry-strategies';

const BUCKET_CATEGORY_KEY = 'COMMON-BUCKET_CATEGORIES-';
const checkInTexts = JSON.parse(readFileSync('../i18n/check-in/en.json', 'utf8')) as Record<string, string>;

export interface FlowHarness {
  flow: EntryFlowController;
  model: SearchModel;
  /** The texts of the error toasts shown so far. */
  toasts: string[];
  /** Types the text into the box. */
  type(text: string): void;
  /** Presses Enter on the selected row (fails when none is selected). */
  enter(): Promise<void>;
  /** Selects the first row whose item passes and presses Enter. */
  choose(predicate: (item: SearchItem) => boolean): Promise<void>;
  itemRows(): SearchItemRow[];
  headers(): string[];
}

/** The window's providers over the tournament, with the shared and check-in texts in English. */
export function configureFlowTestBed(tournament: CheckInTournament): void {
  TestBed.configureTestingModule({
    providers: [...provideKitTesting(), { provide: TournamentServiceBase, useValue: tournament.windowService() }],
  });
  // The bucket categories of the tests' stages, named as a stage's own categories are.
  const categoryNames = Object.fromEntries(
    Object.entries({ level: 'Level', age: 'Age' }).map(([id, name]) => [BUCKET_CATEGORY_KEY + id, name]),
  );
  useKitTexts({ en: { ...checkInTexts, ...categoryNames } });
}

export function startFlow(mode: EntryFlowMode = 'check-in', afterCheckIn?: () => void): FlowHarness {
  const model = new SearchModel();
  const toasts: string[] = [];
  vi.spyOn(TestBed.inject(SnackBarService), 'errToast').mockImplementation((text: string) => {
    toasts.push(text);
    return undefined as never;
  });
  const flow = createEntryFlow({ injector: TestBed.inject(Injector), model, mode, afterCheckIn });
  const itemRows = () => model.rows().filter((row): row is SearchItemRow => row.kind === 'item');
  const enter = async () => {
    const item = model.confirmSelection();
    if (!item) throw new Error('Nothing selected');
    await flow.selectOption(model.query(), item);
  };
  return {
    flow,
    model,
    toasts,
    type: (text) => model.setQuery(text),
    enter,
    choose: async (predicate) => {
      const row = itemRows().find((r) => predicate(r.item));
      if (!row) throw new Error('No such row');
      model.selectRowWhere((r) => r.rowId === row.rowId);
      await enter();
    },
    itemRows,
    headers: () => model.rows().flatMap((row) => (row.kind === 'header' ? [row.label] : [])),
  };
}
