import { TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { Subject } from 'rxjs';
import { beforeEach, describe, expect, it } from 'vitest';

import { cmdKLabel } from './cmd-k-button.component';
import { TournamentSearchService } from './tournament-search.service';

/** Records the dialogs opened; closing one fires its afterClosed like the real service. */
class RecordingDialog {
  readonly opened: Array<{ config: unknown; closed: boolean }> = [];
  open(_component: unknown, config: unknown) {
    const record = { config, closed: false };
    this.opened.push(record);
    const after = new Subject<void>();
    return {
      afterClosed: () => after.asObservable(),
      close: () => {
        record.closed = true;
        after.next();
        after.complete();
      },
    };
  }
}

const key = (init: KeyboardEventInit) => new KeyboardEvent('keydown', { cancelable: true, ...init });

describe('TournamentSearchService', () => {
  let dialog: RecordingDialog;
  let search: TournamentSearchService;

  beforeEach(() => {
    dialog = new RecordingDialog();
    TestBed.configureTestingModule({ providers: [{ provide: MatDialog, useValue: dialog }] });
    search = TestBed.inject(TournamentSearchService);
  });

  it('opens on Ctrl+K in the search overlay and closes on the second press', () => {
    const first = key({ key: 'k', ctrlKey: true });
    search.onGlobalKeyDown(first);
    expect(first.defaultPrevented).toBe(true);
    expect(dialog.opened).toHaveLength(1);
    expect(dialog.opened[0].config).toMatchObject({ panelClass: 'zel-search-overlay' });
    search.onGlobalKeyDown(key({ key: 'k', ctrlKey: true }));
    expect(dialog.opened[0].closed).toBe(true);
    expect(search.isOpen()).toBe(false);
    search.onGlobalKeyDown(key({ key: 'k', ctrlKey: true }));
    expect(dialog.opened).toHaveLength(2);
  });

  it('opens on Meta+K', () => {
    search.onGlobalKeyDown(key({ key: 'k', metaKey: true }));
    expect(search.isOpen()).toBe(true);
  });

  it.each([
    ['Ctrl+Shift+K', { key: 'K', ctrlKey: true, shiftKey: true }],
    ['K alone', { key: 'k' }],
    ['Alt+K', { key: 'k', altKey: true }],
  ])('ignores %s', (_name, init) => {
    const event = key(init);
    search.onGlobalKeyDown(event);
    expect(dialog.opened).toEqual([]);
    expect(event.defaultPrevented).toBe(false);
  });

  it('forgets a dialog closed from inside, so the next press opens again', () => {
    search.openSearch();
    (dialog.opened[0] as { closed: boolean }).closed = false;
    search.openSearch();
    search.openSearch();
    expect(dialog.opened).toHaveLength(2);
  });
});

describe('cmdKLabel', () => {
  const mac =
    'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15';
  const linux = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36';
  const windows =
    'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36';

  it.each([
    [mac, 'de', '⌘K'],
    [mac, 'en', '⌘K'],
    [linux, 'de', 'Strg+k'],
    [windows, 'en', 'Ctrl+k'],
    [linux, null, 'Ctrl+k'],
  ])('labels %s in %s as %s', (agent, language, label) => {
    expect(cmdKLabel(agent, language)).toBe(label);
  });
});
