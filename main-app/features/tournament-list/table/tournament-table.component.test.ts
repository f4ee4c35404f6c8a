import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { BehaviorSubject } from 'rxjs';
import { beforeEach, describe, expect, it } from 'vitest';

import type { StoredTournamentMeta } from '../../../storage';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import type { TournamentExportFormat } from './list-item-actions.component';
import { TournamentSyncProgressComponent } from './tournament-sync-progress.component';
import { TournamentTableComponent } from './tournament-table.component';

const listTexts = (lang: string) => JSON.parse(readFileSync(`../i18n/tournament-list/${lang}.json`, 'utf8'));

function row(fields: Partial<StoredTournamentMeta>): StoredTournamentMeta {
  return {
    _id: 'zel:' + fields.name,
    disciplines: [],
    numPlayers: 0,
    numTeams: 0,
    state: 'planned',
    syncError: null,
    ...fields,
  } as StoredTournamentMeta;
}

@Component({
  imports: [TournamentTableComponent],
  template: `<app-tournament-table
    [data]="rows"
    (tournamentClicked)="clicked.set($event._id)"
    (deleteTournament)="deleted.set($event._id)"
    (exportTournament)="exported.set([$event.format, $event.meta._id])"
  />`,
})
class Host {
  readonly rows = new BehaviorSubject<StoredTournamentMeta[]>([]);
  readonly clicked = signal('');
  readonly deleted = signal('');
  readonly exported = signal<[TournamentExportFormat, string] | null>(null);
}

beforeEach(() => {
  TestBed.configureTestingModule({ providers: [provideKitTesting()] });
  useKitTexts({ en: listTexts('en'), de: listTexts('de') });
});

async function render(rows: StoredTournamentMeta[]) {
  const fixture = TestBed.createComponent(Host);
  fixture.componentInstance.rows.next(rows);
  await fixture.whenStable();
  const element = fixture.nativeElement as HTMLElement;
  const names = () =>
    Array.from(element.querySelectorAll('[data-testid="row-name"]')).map((e) => e.textContent?.trim());
  const click = async (selector: string, root: ParentNode = element) => {
    (root.querySelector(selector) as HTMLElement).click();
    await fixture.whenStable();
  };
  return { fixture, element, names, click, host: fixture.componentInstance };
}

describe('app-tournament-table', () => {
  const rows = [
    row({
      name: 'Old',
      startTime: '2023-01-01T00:00:00Z',
      numPlayers: 12,
      disciplines: [{ _id: 'd', modes: ['swiss'], entryType: 'single' }],
    }),
    row({ name: 'New', startTime: '2025-01-01T00:00:00Z', numTeams: 3, shareOnResultPage: true }),
    row({ name: '<b>Mid</b>', startTime: '2024-01-01T00:00:00Z', syncError: { kind: 'gap' } as never }),
  ];

  it('starts with the newest first, toggles a sorted column and never unsorts', async () => {
    const { names, click } = await render(rows);
    expect(names()).toEqual(['New', '<b>Mid</b>', 'Old']);
    await click('th[data-column="date"] button');
    expect(names()).toEqual(['Old', '<b>Mid</b>', 'New']);
    await click('th[data-column="date"] button');
    expect(names()).toEqual(['New', '<b>Mid</b>', 'Old']);
    await click('th[data-column="name"] button');
    expect(names()).toEqual(['<b>Mid</b>', 'New', 'Old']);
    expect(document.querySelector('th[data-column="actions"] button')).toBeNull();
  });

  it('says so when there is no tournament, and goes quiet once one is there', async () => {
    const { element, fixture, host } = await render([]);
    const empty = () => element.querySelector('[data-testid="list-empty"]')?.textContent?.trim();
    expect(empty()).toBe('No tournaments yet. Create one with "New tournament".');
    host.rows.next(rows);
    await fixture.whenStable();
    expect(empty()).toBeUndefined();
  });

  it('shows markup in names as text, the sync warning, players or teams and the sharing state', async () => {
    const { element } = await render(rows);
    const [first, mid, last] = Array.from(element.querySelectorAll('[data-testid="tournament-row"]')) as HTMLElement[];
    expect(mid.querySelector('b')).toBeNull();
    expect(mid.querySelector('[data-testid="sync-problem"]')).not.toBeNull();
    expect(first.querySelector('[data-testid="sync-problem"]')).toBeNull();
    expect(last.textContent).toContain('12 players');
    expect(last.textContent).toContain('Swiss System');
    expect(first.textContent).toContain('3 teams');
    expect(first.textContent).toContain('No disciplines');
    expect(first.querySelector('[data-testid="public"]')).not.toBeNull();
    expect(last.querySelector('[data-testid="public-off"]')).not.toBeNull();
  });

  it('emits row clicks, deletion after the confirmation and the chosen export format', async () => {
    const { element, click, host } = await render(rows);
    const first = () => element.querySelector('[data-testid="tournament-row"]') as HTMLElement;
    await click('[data-testid="row-name"]');
    expect(host.clicked()).toBe('zel:New');
    await click('[data-testid="delete"] button, [data-testid="delete"]', first());
    expect(first().querySelector('[data-testid="delete-panel"]')?.textContent).toContain('Remove New?');
    expect(host.clicked()).toBe('zel:New');
    await click('[data-testid="confirm-delete"] button, [data-testid="confirm-delete"]', first());
    expect(host.deleted()).toBe('zel:New');
    expect(first().querySelector('[data-testid="delete-panel"]')).toBeNull();
    await click('[data-testid="export"] button, [data-testid="export"]', first());
    await click('[data-testid="export-Dump"] button, [data-testid="export-Dump"]', first());
    expect(host.exported()).toEqual(['Dump', 'zel:New']);
    expect(first().querySelector('[data-testid="export-panel"]')).toBeNull();
  });

  it('closes an open panel when its row view is reused for another tournament', async () => {
    const { element, click, host, fixture } = await render(rows);
    const second = () => element.querySelectorAll('[data-testid="tournament-row"]')[1] as HTMLElement;
    await click('[data-testid="delete"] button, [data-testid="delete"]', second());
    expect(second().querySelector('[data-testid="delete-panel"]')?.textContent).toContain('Remove <b>Mid</b>?');
    // Mid is replaced by Other at the same place: Mid's freed row view is taken for Other.
    host.rows.next([rows[0], rows[1], row({ name: 'Other', startTime: '2024-06-01T00:00:00Z' })]);
    await fixture.whenStable();
    expect(second().querySelector('[data-testid="row-name"]')?.textContent).toBe('Other');
    expect(second().querySelector('[data-testid="delete-panel"]')).toBeNull();
  });
});

describe('app-tournament-sync-progress', () => {
  it('shows how far the first synchronisation got', async () => {
    const fixture = TestBed.createComponent(TournamentSyncProgressComponent);
    fixture.componentRef.setInput('current', 3);
    fixture.componentRef.setInput('max', 12);
    await fixture.whenStable();
    const element = fixture.nativeElement as HTMLElement;
    expect(element.querySelector('[data-testid="sync-progress-text"]')?.textContent?.trim()).toBe(
      '3 of 12 tournaments',
    );
    expect((element.querySelector('.zel-progress-fill') as HTMLElement).style.width).toBe('25%');
  });
});
