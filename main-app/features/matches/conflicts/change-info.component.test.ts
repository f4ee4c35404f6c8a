import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { TranslateService } from '@ngx-translate/core';
import { readFileSync } from 'node:fs';
import { Subject } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { NO_PARTNER_ENTRY_ID, type Change } from '@zel/engine';

import { TournamentDbService } from '../../../storage';
import { freshIndexedDb, loadTestEngine, storageProviders } from '../../../storage/testing';
import { FakeDateFormat, provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { ChangeInfoComponent } from './change-info.component';
import type { TimelineNode } from './timeline-layout';
import { TransactionTooltipComponent, timelineTime } from './transaction-tooltip.component';

beforeAll(loadTestEngine);
beforeEach(() => {
  freshIndexedDb();
  storageProviders();
  TestBed.configureTestingModule({
    providers: [
      provideKitTesting(),
      { provide: Router, useValue: { url: '/', events: new Subject(), navigate: vi.fn(), navigateByUrl: vi.fn() } },
    ],
  });
  const sync = (lang: string) =>
    JSON.parse(readFileSync(`../i18n/sync/${lang}.json`, 'utf8')) as Record<string, string>;
  useKitTexts({ en: sync('en'), de: sync('de') });
});
afterEach(async () => {
  await TestBed.inject(TournamentDbService).close();
});

function render(change: Record<string, unknown>): HTMLElement {
  const fixture = TestBed.createComponent(ChangeInfoComponent);
  fixture.componentRef.setInput('change', change as Change);
  fixture.detectChanges();
  return fixture.nativeElement as HTMLElement;
}

const lines = (element: HTMLElement) => Array.from(element.querySelectorAll('.change-line'), (l) => l.textContent);

describe('app-change-info', () => {
  it('lists added entries by name, the no-partner placeholder as "N.N." and nothing for a team', () => {
    const element = render({
      change: 'ADD_ENTRIES',
      entries: [
        { _id: 'p1', type: 'player', firstName: 'Anna', lastName: 'Smith' },
        { _id: 'n1', type: 'player_name', name: 'Typed Name' },
        { _id: 't1', type: 'team_name', name: 'The Rockets' },
        { _id: NO_PARTNER_ENTRY_ID, type: 'player_name', name: 'x' },
        { _id: 'p1_p2', type: 'team', players: ['p1', 'p2'] },
      ],
    });
    expect(element.querySelector('.change-heading')!.textContent).toBe('Participants added');
    expect(lines(element)).toEqual(['Anna Smith', 'Typed Name', 'The Rockets', 'N.N.']);
  });

  it('shows names from another machine as text only', () => {
    const element = render({
      change: 'ADD_COURTS',
      courts: [{ _id: 'c1', number: 1, name: '<b onclick="x()">1</b>' }],
    });
    expect(lines(element)).toEqual(['<b onclick="x()">1</b>']);
    expect(element.querySelector('b')).toBeNull();
  });

  it('names announced matches the open tournament does not know by "#" and their id', () => {
    const element = render({ change: 'ANNOUNCE_MATCHES', matchIds: ['m9', null] });
    expect(Array.from(element.querySelectorAll('.change-match'), (m) => m.textContent!.trim())).toEqual([
      '#m9',
      '#unknown',
    ]);
  });
});

describe('app-transaction-tooltip', () => {
  it('names the transaction and each change in the language', async () => {
    const transaction = {
      name: 'SAVE_MATCH_RESULT',
      number: 3,
      timestamp: Date.UTC(2027, 3, 17, 9, 30),
      changes: [{ change: 'ADD_COURTS', courts: [{ _id: 'c1', number: 1, name: '1' }] }],
    };
    const node = {
      transaction,
      machineName: 'Server',
      branchColor: '',
      branchColorName: 'blue',
    } as unknown as TimelineNode;
    const fixture = TestBed.createComponent(TransactionTooltipComponent);
    fixture.componentRef.setInput('node', node);
    fixture.componentRef.setInput('visible', true);
    fixture.detectChanges();
    const element = fixture.nativeElement as HTMLElement;
    expect(element.querySelector('.title')!.textContent!.trim()).toBe('Result entered #3');
    expect(element.querySelector('.change-heading')!.textContent).toBe('Courts added');
    TestBed.inject(TranslateService).use('de');
    fixture.detectChanges();
    await fixture.whenStable();
    expect(element.querySelector('.title')!.textContent!.trim()).toBe('Ergebnis eingetragen #3');
    expect(element.querySelector('.change-heading')!.textContent).toBe('Tische hinzugefügt');
  });
});

describe('timelineTime', () => {
  const dates = new FakeDateFormat();
  const now = new Date(2027, 3, 18, 12, 0);
  it.each([
    ['today as "Today, " and the time', new Date(2027, 3, 18, 9, 30), 'Today, time:'],
    ['another day with date, time and seconds', new Date(2027, 3, 17, 23, 59), 'dateTimeSeconds:'],
  ])('formats %s', (_name, when, prefix) => {
    expect(timelineTime(when.getTime(), dates, now)).toBe(prefix + when.toISOString());
  });
});
