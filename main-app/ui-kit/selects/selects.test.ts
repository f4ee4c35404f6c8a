import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { provideKitTesting, useKitTexts } from '../testing/kit-testing';
import { SUGGESTION_PAGE, ZelAutocomplete, filterSuggestions } from './autocomplete';
import { ZelNumberSelect } from './number-select';
import { SelectOption, ZelSelect } from './select';
import { SwitcherItem, ZelButtonBar, ZelSwitcher } from './switchers';

@Component({
  imports: [ReactiveFormsModule, ZelNumberSelect, ZelSelect],
  template: `
    <zel-number-select id="range" [formControl]="range" [min]="1" [max]="100" />
    <zel-number-select id="listed" [formControl]="listed" [options]="[2, 4]" optionLabel="TEST-POINTS" />
    <zel-select [formControl]="choice" [options]="options()" />
  `,
})
class SelectHost {
  readonly range = new FormControl<number | null>(7);
  readonly listed = new FormControl<number | null>(3);
  readonly choice = new FormControl<unknown>('b');
  readonly options = signal<SelectOption[]>([
    { value: 'a', label: 'TEST-A' },
    { value: 'b', label: 'TEST-B', description: 'TEST-B-INFO' },
  ]);
}

describe('selects', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    useKitTexts({
      en: { 'TEST-A': 'Alpha', 'TEST-B': 'Beta', 'TEST-B-INFO': 'Second', 'TEST-POINTS': '{value} points' },
    });
  });

  async function mount() {
    const fixture = TestBed.createComponent(SelectHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const numberSelect = (id: string) =>
      fixture.debugElement.query((d) => d.nativeElement.id === id).componentInstance as ZelNumberSelect;
    return { fixture, root, numberSelect };
  }

  it('keeps one option until the pointer enters, then lists min..max', async () => {
    const { fixture, root, numberSelect } = await mount();
    expect(numberSelect('range').numbers()).toEqual([7]);
    fixture.componentInstance.range.setValue(0);
    expect(numberSelect('range').numbers()).toEqual([0]);
    fixture.componentInstance.range.setValue(null);
    expect(numberSelect('range').numbers()).toEqual([0]);
    root.querySelector('#range')!.dispatchEvent(new PointerEvent('pointerenter'));
    expect(numberSelect('range').numbers().length).toBe(100);
    expect(numberSelect('range').numbers()[99]).toBe(100);
  });

  it('sets an outside value to the first option silently when the list is loaded', async () => {
    const { fixture, root, numberSelect } = await mount();
    const changes = vi.fn();
    fixture.componentInstance.listed.valueChanges.subscribe(changes);
    root.querySelector('#listed')!.dispatchEvent(new PointerEvent('pointerenter'));
    expect(numberSelect('listed').numbers()).toEqual([2, 4]);
    expect(fixture.componentInstance.listed.value).toBe(2);
    expect(changes).not.toHaveBeenCalled();
    await fixture.whenStable();
    expect(root.querySelector('#listed .mat-mdc-select-value')?.textContent?.trim()).toBe('2 points');
  });

  it('shows the label of the option whose value equals the control value, renewed with the options', async () => {
    const { fixture, root } = await mount();
    const shown = () => root.querySelector('zel-select .mat-mdc-select-value')?.textContent?.trim() ?? '';
    expect(shown()).toBe('Beta');
    fixture.componentInstance.choice.setValue('a');
    await fixture.whenStable();
    expect(shown()).toBe('Alpha');
    fixture.componentInstance.options.set([{ value: 'a', label: 'TEST-B' }]);
    await fixture.whenStable();
    expect(shown()).toBe('Beta');
    fixture.componentInstance.choice.setValue('zzz');
    await fixture.whenStable();
    expect(shown()).toBe('');
  });
});

describe('filterSuggestions', () => {
  const options = [
    { label: 'Anna Meyer', value: '1' },
    { label: 'Ben', value: '2' },
  ];
  it.each([
    ['', ['1', '2']],
    ['MEY', ['1']],
    ['n', ['1', '2']],
    ['x', []],
  ])('%j lists %j', (text, values) => expect(filterSuggestions(options, text).map((o) => o.value)).toEqual(values));
});

@Component({
  imports: [ReactiveFormsModule, ZelAutocomplete],
  template: `<zel-autocomplete [formControl]="recipient" [options]="options" />`,
})
class AutocompleteHost {
  readonly recipient = new FormControl('', { nonNullable: true });
  readonly options = Array.from({ length: 120 }, (_, i) => ({ value: `e${i + 1}`, label: `Player ${i + 1}` }));
}

describe('zel-autocomplete', () => {
  beforeEach(() => TestBed.configureTestingModule({ providers: provideKitTesting() }));

  it('draws a long list a page at a time as it is scrolled, from the top again for each new text', async () => {
    const fixture = TestBed.createComponent(AutocompleteHost);
    await fixture.whenStable();
    const input = (fixture.nativeElement as HTMLElement).querySelector('input')!;
    const labels = () => Array.from(document.querySelectorAll('mat-option')).map((o) => o.textContent?.trim());
    const type = async (text: string) => {
      input.value = text;
      input.dispatchEvent(new Event('input'));
      await fixture.whenStable();
    };
    const scrollList = async () => {
      document.querySelector('.mat-mdc-autocomplete-panel')!.dispatchEvent(new Event('scroll'));
      await fixture.whenStable();
    };
    input.focus();
    input.dispatchEvent(new Event('focusin'));
    await fixture.whenStable();
    expect(labels().length).toBe(SUGGESTION_PAGE);
    expect(labels()[0]).toBe('Player 1');
    await scrollList();
    expect(labels().length).toBe(2 * SUGGESTION_PAGE);
    // each scroll near the end draws one page more, until all 120 are drawn
    for (let page = 3; page * SUGGESTION_PAGE < 120; page++) {
      await scrollList();
      expect(labels().length).toBe(page * SUGGESTION_PAGE);
    }
    await scrollList();
    expect(labels().length).toBe(120);
    expect(labels()[119]).toBe('Player 120');
    await scrollList();
    expect(labels().length).toBe(120);
    // "player 1": Player 1, 10-19 and 100-120 (32), a page drawn, the rest as the list is scrolled
    await type('player 1');
    expect(labels().length).toBe(SUGGESTION_PAGE);
    await scrollList();
    expect(labels().length).toBe(32);
    await type('player');
    expect(labels().length).toBe(SUGGESTION_PAGE);
    await type('player 120');
    expect(labels()).toEqual(['Player 120']);
  });
});

@Component({
  imports: [ReactiveFormsModule, ZelSwitcher, ZelButtonBar],
  template: `
    <zel-switcher [items]="items()" [formControl]="view" (valueChange)="emitted.push($event)" />
    <zel-button-bar [values]="bar" [selected]="selected()" (selectedChange)="picked.push($event.name)" />
  `,
})
class SwitcherHost {
  readonly items = signal<SwitcherItem[]>([
    { value: 'list', icon: 'list_view' },
    { value: 'grid', icon: 'grid_view' },
  ]);
  readonly view = new FormControl<unknown>('grid');
  readonly emitted: unknown[] = [];
  readonly bar = [{ name: 'TEST-A' }, { name: 'TEST-B' }];
  readonly selected = signal<{ name: string } | undefined>(undefined);
  readonly picked: string[] = [];
}

describe('switchers', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    useKitTexts({ en: { 'TEST-A': 'Alpha', 'TEST-B': 'Beta' } });
  });

  it('selects and emits the first item when the items do not contain the value', async () => {
    const fixture = TestBed.createComponent(SwitcherHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    expect(root.querySelectorAll('zel-switcher .active').length).toBe(1);
    expect(fixture.componentInstance.emitted).toEqual([]);
    fixture.componentInstance.items.set([
      { value: 'cards', icon: 'view_module' },
      { value: 'table', icon: 'table' },
    ]);
    await fixture.whenStable();
    expect(fixture.componentInstance.emitted).toEqual(['cards']);
    expect(fixture.componentInstance.view.value).toBe('cards');
    (root.querySelectorAll('zel-switcher button')[1] as HTMLElement).click();
    expect(fixture.componentInstance.view.value).toBe('table');
    expect(fixture.componentInstance.view.touched).toBe(true);
  });

  it('button bar: first active without selection, the matching one with, a click emits', async () => {
    const fixture = TestBed.createComponent(SwitcherHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const buttons = () => Array.from(root.querySelectorAll('zel-button-bar button'));
    expect(buttons().map((b) => b.classList.contains('active'))).toEqual([true, false]);
    expect(buttons()[1].textContent?.trim()).toBe('BETA');
    fixture.componentInstance.selected.set({ name: 'TEST-B' });
    await fixture.whenStable();
    expect(buttons().map((b) => b.classList.contains('active'))).toEqual([false, true]);
    (buttons()[0] as HTMLElement).click();
    await fixture.whenStable();
    expect(fixture.componentInstance.picked).toEqual(['TEST-A']);
    expect(buttons().map((b) => b.classList.contains('active'))).toEqual([true, false]);
  });
});
