import { Component, input, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { describe, expect, it } from 'vitest';

import type { Entry } from '@zel/engine';
import { EntryNameService, type NamedEntry } from '../../../players';
import { ZelEntryNamePlaceholder, type EntryNameIds, provideEntryNameTemplate } from '../../../ui-kit';
import { provideKitTesting } from '../../../ui-kit/testing';
import { DisplayEntryNameTemplate } from './display-entry-name.component';

const entry = (id: string, extra: Partial<Entry> = {}) => ({ _id: id, type: 'single', ...extra }) as unknown as Entry;

/** The entries the fake name service knows, by id. */
const NAMED: Record<string, NamedEntry> = {
  solo: { data: entry('solo', { color: 'red', colorPublic: true, colorGlow: true }), names: ['Ann Lee'] },
  private: { data: entry('private', { color: 'blue' }), names: ['Bo Kim'] },
  nameless: { data: entry('nameless'), names: [] },
  team: {
    data: entry('team', { type: 'team' }),
    names: ['Cy Ode', ''],
    players: [entry('p1', { color: 'green', colorPublic: true }), null],
  },
  coloured: {
    data: entry('coloured', { type: 'team', color: 'gold', colorPublic: true }),
    names: ['Di Ray', 'Ed Fox'],
    players: [entry('p2', { color: 'green', colorPublic: true }), entry('p3')],
  },
};

class FakeNames {
  getEntriesSignalsFromIds(ids: EntryNameIds) {
    const list = (typeof ids === 'string' ? [ids] : [...(ids ?? [])]).filter((id): id is string => !!id);
    return { entries: signal(list.map((id) => NAMED[id])), assignments: signal([]) };
  }
}

@Component({
  imports: [ZelEntryNamePlaceholder],
  template: `<zel-entry-name-placeholder [entryId]="entryId()" [vertical]="vertical()" [align]="align()" />`,
})
class NameHost {
  readonly entryId = input.required<EntryNameIds>();
  readonly vertical = input(false);
  readonly align = input<'left' | 'right'>('left');
}

async function drawn(inputs: { entryId: EntryNameIds; vertical?: boolean; align?: 'left' | 'right' }) {
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({
    providers: [
      ...provideKitTesting(),
      provideEntryNameTemplate(DisplayEntryNameTemplate),
      { provide: EntryNameService, useClass: FakeNames },
    ],
  });
  const fixture = TestBed.createComponent(NameHost);
  for (const [name, value] of Object.entries(inputs)) fixture.componentRef.setInput(name, value);
  await fixture.whenStable();
  const holder = (fixture.nativeElement as HTMLElement).querySelector('.display-entry-name');
  return {
    holder: holder?.className,
    text: holder?.textContent,
    names: Array.from(holder?.querySelectorAll('.name') ?? []).map((name) => [name.textContent, name.className]),
  };
}

describe("display windows' entry names", () => {
  it.each([
    ['a single entry with a public glowing colour', 'solo', [['Ann Lee', 'name highlight-font-red highlight-glow']]],
    ['a colour that is not public', 'private', [['Bo Kim', 'name']]],
    ['an entry without a name', 'nameless', [['??', 'name']]],
    [
      'a team: one name per member, the member its own public colour, "??" for a missing name',
      'team',
      [
        ['Cy Ode', 'name highlight-font-green'],
        ['??', 'name'],
      ],
    ],
    [
      "a team's own public colour for all its members",
      'coloured',
      [
        ['Di Ray', 'name highlight-font-gold'],
        ['Ed Fox', 'name highlight-font-gold'],
      ],
    ],
  ])('draws %s', async (_case, entryId, names) => {
    expect((await drawn({ entryId })).names).toEqual(names);
  });

  it('separates the names with " / " in a row, stacks them without separators when vertical, and aligns right', async () => {
    expect(await drawn({ entryId: ['solo', 'coloured'] })).toMatchObject({
      holder: 'zel-entry-name display-entry-name',
      text: 'Ann Lee / Di Ray / Ed Fox',
    });
    expect(await drawn({ entryId: 'coloured', vertical: true, align: 'right' })).toMatchObject({
      holder: 'zel-entry-name display-entry-name vertical align-right',
      text: 'Di RayEd Fox',
    });
  });
});
