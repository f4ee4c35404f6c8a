import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { provideKitTesting, useKitTexts } from '../../ui-kit/testing';
import { SEARCH_FIELD_SHAKE_MS, SearchFieldComponent, type SearchFieldSelection } from './search-field.component';
import { SearchModel } from './search-model';
import { createSearchSource } from './search-sources';
import type { SearchItem } from './search-types';

const player = (id: string, name: string, extra: Partial<SearchItem> = {}): SearchItem => ({
  id,
  searchText: name,
  renderer: 'pre-registration-entry',
  data: { _id: id, type: 'player' },
  ...extra,
});

@Component({
  imports: [SearchFieldComponent],
  template: `<app-search-field
      [model]="model"
      (selected)="selections.push($event)"
      (back)="backs.update((n) => n + 1)"
    />
    <button id="outside">outside</button>`,
})
class FieldHost {
  readonly model = new SearchModel();
  readonly selections: SearchFieldSelection[] = [];
  readonly backs = signal(0);
}

describe('app-search-field', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    useKitTexts({ en: { 'TEST-PLACEHOLDER': 'Find a player', 'TEST-ERROR': 'Already in {name}' } });
  });
  afterEach(() => vi.useRealTimers());

  async function mount() {
    const fixture = TestBed.createComponent(FieldHost);
    const host = fixture.componentInstance;
    host.model.setSources([
      createSearchSource({
        id: 'p',
        header: 'Players',
        items: [player('a', 'Anna Berg'), player('b', 'Bob Berger'), player('c', 'Carla Bergmann')],
      }),
    ]);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const input = root.querySelector<HTMLInputElement>('input')!;
    const key = async (k: string) => {
      const event = new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true });
      input.dispatchEvent(event);
      await fixture.whenStable();
      return event;
    };
    const type = async (text: string) => {
      input.value = text;
      input.dispatchEvent(new Event('input'));
      await fixture.whenStable();
    };
    const rowTexts = () => Array.from(root.querySelectorAll('.search-list-row')).map((r) => r.textContent!.trim());
    const active = () => root.querySelector('.search-list-row.active')?.textContent?.trim();
    input.focus();
    input.dispatchEvent(new FocusEvent('focus'));
    await fixture.whenStable();
    return { fixture, host, root, input, key, type, rowTexts, active };
  }

  it('passes typed text to the query and lists the matching rows', async () => {
    const { host, type, rowTexts, root } = await mount();
    expect(rowTexts()).toEqual(['Anna Berg', 'Bob Berger', 'Carla Bergmann']);
    expect(root.querySelector('.search-list-header')?.textContent).toBe('Players');
    await type('bob');
    expect(host.model.query()).toBe('bob');
    expect(rowTexts()).toEqual(['Bob Berger']);
  });

  it.each([
    ['ArrowDown', true, 'Bob Berger'],
    ['ArrowUp', true, 'Carla Bergmann'],
    ['Enter', true, 'Anna Berg'],
    ['Escape', true, 'Anna Berg'],
    ['b', false, 'Anna Berg'],
    ['ArrowLeft', false, 'Anna Berg'],
    ['Home', false, 'Anna Berg'],
  ])('%s: default prevented %s, %s active', async (k, prevented, activeName) => {
    const { key, active } = await mount();
    const event = await key(k);
    expect(event.defaultPrevented).toBe(prevented);
    expect(active()).toBe(activeName);
  });

  it('emits the query and item on Enter and back on Escape', async () => {
    const { host, key, type } = await mount();
    await type('ber');
    await key('ArrowDown');
    await key('Enter');
    expect(host.selections).toEqual([{ query: 'ber', item: expect.objectContaining({ id: 'b' }) }]);
    expect(host.backs()).toBe(0);
    await key('Escape');
    expect(host.backs()).toBe(1);
    expect(host.selections).toHaveLength(1);
  });

  it('selects and emits a clicked row and gives the focus back to the input', async () => {
    const { fixture, host, root, input, active } = await mount();
    const rows = root.querySelectorAll<HTMLElement>('.search-list-row');
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
    rows[2].dispatchEvent(press);
    expect(press.defaultPrevented).toBe(true);
    rows[2].click();
    await fixture.whenStable();
    expect(host.selections.map((s) => s.item.id)).toEqual(['c']);
    expect(active()).toBe('Carla Bergmann');
    expect(document.activeElement).toBe(input);
  });

  it('closes the panel on a click outside and shows the translated placeholder and error', async () => {
    const { fixture, host, root } = await mount();
    host.model.placeholder.set('TEST-PLACEHOLDER');
    host.model.raiseError({
      code: 'TEST-ERROR',
      messageKey: 'TEST-ERROR',
      params: { name: '<b>Open</b>' },
      severity: 'error',
    });
    await fixture.whenStable();
    expect(root.querySelector('input')!.placeholder).toBe('Find a player');
    expect(root.querySelector('[role="alert"]')!.textContent).toBe('Already in <b>Open</b>');
    expect(root.querySelector('[role="alert"] b')).toBeNull();
    root.querySelector('#outside')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    await fixture.whenStable();
    expect(host.model.hasFocus()).toBe(false);
    expect(root.querySelector('.search-list-row')).toBeNull();
  });

  it('shakes for 375 ms on every raised error, also for the same error again', async () => {
    const { fixture, host, root } = await mount();
    vi.useFakeTimers();
    const panel = () => root.querySelector('.search-field-panel')!;
    const error = { code: 'E', messageKey: 'E', severity: 'error' as const };
    expect(panel().classList.contains('shake')).toBe(false);
    for (let round = 0; round < 2; round++) {
      host.model.raiseError(error);
      await vi.advanceTimersByTimeAsync(0);
      fixture.detectChanges();
      expect(panel().classList.contains('shake')).toBe(true);
      await vi.advanceTimersByTimeAsync(SEARCH_FIELD_SHAKE_MS - 1);
      fixture.detectChanges();
      expect(panel().classList.contains('shake')).toBe(true);
      await vi.advanceTimersByTimeAsync(1);
      fixture.detectChanges();
      expect(panel().classList.contains('shake')).toBe(false);
    }
  });

  it('disables the input while loading and the back button while the icon is the search icon', async () => {
    const { fixture, host, root } = await mount();
    const back = root.querySelector<HTMLButtonElement>('[data-testid="search-field-back"]')!;
    expect(back.disabled).toBe(true);
    host.model.icon.set('arrow_back');
    host.model.loading.set(true);
    await fixture.whenStable();
    expect(back.disabled).toBe(false);
    expect(root.querySelector('input')!.disabled).toBe(true);
    back.click();
    expect(host.backs()).toBe(1);
  });
});
