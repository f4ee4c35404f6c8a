import { ChangeDetectionStrategy, Component, computed, inject } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { combineLatest, map, of, switchMap } from 'rxjs';

import type { Discipline, DisciplineEntries, Entry, TournamentReaderQueries } from '@zel/engine';
import { TournamentServiceBase } from '../../../storage';
import { ZelEntryNamePlaceholder } from '../../../ui-kit';
import { REGISTRATION_LIST_WIDGET_OPTIONS } from './display-widget-options';
import { ControlledWidget } from './widget-base';

export interface RegistrationSort {
  /** "byName" gives the alphabetical list, any other key the numbered one. */
  key: string;
  descending: boolean;
}

/** "byName:asc" as written, or the offered choices "byNameAsc" ... "byAddedDesc". */
export function parseRegistrationSort(value: unknown): RegistrationSort {
  const text = typeof value === 'string' ? value : '';
  const [written, order] = text.split(':');
  if (order !== undefined) return { key: written, descending: order.toLowerCase() === 'desc' };
  const suffix = /^(.*?)(Asc|Desc)$/.exec(text);
  return suffix ? { key: suffix[1], descending: suffix[2] === 'Desc' } : { key: text, descending: false };
}

export interface NamedRegistration {
  entryId: string;
  name: string;
  colorClass: string;
}

export interface LetterBlock {
  letter: string;
  names: NamedRegistration[];
}

/** "highlight-font-" + colour (and " highlight-glow") when the entry's colour is public. */
export function entryColorClass(entry: Pick<Entry, 'color' | 'colorPublic' | 'colorGlow'> | null | undefined): string {
  if (!entry?.color || !entry.colorPublic) return '';
  return 'highlight-font-' + entry.color + (entry.colorGlow ? ' highlight-glow' : '');
}

/** Names sorted with the locale's comparison, in runs of the same upper-cased first character. */
export function letterBlocks(
  names: readonly NamedRegistration[],
  descending: boolean,
  byLetter: boolean,
): LetterBlock[] {
  const sorted = [...names].sort((a, b) => a.name.localeCompare(b.name));
  if (descending) sorted.reverse();
  if (!byLetter) return sorted.length ? [{ letter: '', names: sorted }] : [];
  const blocks: LetterBlock[] = [];
  for (const named of sorted) {
    const letter = named.name.charAt(0).toUpperCase();
    const last = blocks[blocks.length - 1];
    if (last && last.letter === letter) last.names.push(named);
    else blocks.push({ letter, names: [named] });
  }
  return blocks;
}

/** Every entry of every discipline with its simple display name. */
export function registrationNames(
  grouped: readonly DisciplineEntries[],
  reader: Pick<TournamentReaderQueries, 'simpleEntryById' | 'entryOrNullById'>,
): NamedRegistration[] {
  return grouped.flatMap((discipline) =>
    discipline.entryIds.map((entryId) => ({
      entryId,
      name: reader.simpleEntryById(entryId)?.name ?? '',
      colorClass: entryColorClass(reader.entryOrNullById(entryId)),
    })),
  );
}

/** The registered entries, alphabetically in letter blocks or numbered per discipline. */
@Component({
  selector: 'display-app-registration-list',
  imports: [ZelEntryNamePlaceholder],
  host: {
    class: 'display-app-registration-list',
    '[class]': "'color-' + settings()['textColor']",
    '[style.font-size.px]': "settings()['fontSize']",
    '[style.--line-height]': "settings()['rowHeight'] + 'px'",
    '[style.column-count]': "settings()['columnCount']",
  },
  template: `
    @if (alphabetical()) {
      @for (block of blocks(); track block.letter) {
        <div class="letter-block">
          @if (block.letter) {
            <div class="letter">{{ block.letter }}</div>
          }
          @for (named of block.names; track named.entryId) {
            <div class="name" [class]="'name ' + named.colorClass">{{ named.name }}</div>
          }
        </div>
      }
    } @else {
      @for (discipline of numbered(); track discipline.id) {
        <div class="discipline-block">
          @if (numbered().length > 1) {
            <div class="discipline">{{ discipline.name }}</div>
          }
          @for (entry of discipline.entries; track entry.entryId) {
            <div class="numbered name">
              <span class="number">{{ entry.number }}.</span>
              <zel-entry-name-placeholder [entryId]="entry.entryId" />
            </div>
          }
        </div>
      }
    }
  `,
  styles: `
    :host {
      display: block;
      width: 100%;
      height: 100%;
      overflow: hidden;
      column-gap: 24px;
    }
    .letter-block {
      position: relative;
      padding-left: 1.5em;
      break-inside: avoid-column;
    }
    .letter {
      position: absolute;
      left: 0;
      font-size: 1.2em;
      line-height: var(--line-height);
      color: var(--color-external-headline);
    }
    .name {
      line-height: var(--line-height);
      white-space: nowrap;
      overflow: hidden;
      text-overflow: ellipsis;
    }
    .discipline {
      line-height: var(--line-height);
      color: var(--color-external-headline);
      font-weight: 500;
    }
    .number {
      display: inline-block;
      min-width: 2em;
      color: var(--color-external-disabled-text);
    }
    :host(.color-text) {
      color: var(--color-external-text);
    }
    :host(.color-primary) {
      color: var(--color-external-primary);
    }
    :host(.color-secondary) {
      color: var(--color-external-secondary);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class RegistrationListWidgetComponent extends ControlledWidget {
  private readonly tournament = inject(TournamentServiceBase);
  protected readonly settings = computed(() => this.resolve(REGISTRATION_LIST_WIDGET_OPTIONS));
  private readonly sort = computed(() => parseRegistrationSort(this.settings()['sort']));
  protected readonly alphabetical = computed(() => this.sort().key === 'byName');

  private readonly data = toSignal(
    this.tournament.currentTournamentId$.pipe(
      switchMap((tournamentId) => {
        if (!tournamentId) return of({ grouped: [] as DisciplineEntries[], disciplines: [] as Discipline[] });
        const streams = this.tournament.streams;
        return combineLatest([
          streams.entriesGroupedByDisciplines(tournamentId),
          streams.disciplines(tournamentId),
        ]).pipe(map(([grouped, disciplines]) => ({ grouped, disciplines })));
      }),
    ),
    { initialValue: { grouped: [] as DisciplineEntries[], disciplines: [] as Discipline[] } },
  );

  protected readonly blocks = computed(() => {
    if (!this.alphabetical()) return [];
    const { grouped } = this.data();
    return letterBlocks(
      registrationNames(grouped, this.tournament.reader),
      this.sort().descending,
      this.settings()['groupByLetter'] !== false,
    );
  });

  protected readonly numbered = computed(() => {
    if (this.alphabetical()) return [];
    const { grouped, disciplines } = this.data();
    const descending = this.sort().descending;
    return grouped.map((group) => {
      const entries = group.entryIds.map((entryId, index) => ({ entryId, number: index + 1 }));
      return {
        id: group.disciplineId,
        name: disciplines.find((d) => d._id === group.disciplineId)?.name ?? '',
        entries: descending ? entries.reverse() : entries,
      };
    });
  });
}
