import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { TranslatePipe } from '@ngx-translate/core';
import { type Observable, catchError, combineLatest, map, of, switchMap } from 'rxjs';

import {
  StandingsCalculator,
  type Stage,
  type StandingsColumn,
  type StandingsConfig,
  type StandingsEntry,
} from '@zel/engine';
import { TournamentServiceBase, ZelEntryNamePlaceholder, ZelLmsLives, ZelScrollContainer } from '../../../ui-kit';

/** The shown columns: the visible selected ones, reversed for "rtl", at most the last `max`. */
export function visibleStandingsColumns(
  selected: readonly StandingsColumn[],
  config: Pick<StandingsConfig, 'direction'> | null | undefined,
  max: number,
): StandingsColumn[] {
  let columns = selected.filter((column) => column.visible);
  if (config?.direction === 'rtl') columns = [...columns].reverse();
  if (columns.length > max) columns = columns.slice(columns.length - max);
  return columns;
}

/** The rows without the hidden ones, optionally sorted, cut into `parts` consecutive lists. */
export function standingsParts<T extends Pick<StandingsEntry, 'paused' | 'deactivated'>>(
  rows: readonly T[],
  config: Partial<Pick<StandingsConfig, 'hidePaused' | 'hideRemoved'>> | null | undefined,
  parts: number,
  sort?: (rows: T[]) => T[],
): T[][] {
  let shown = rows.filter((row) => !(config?.hidePaused && row.paused) && !(config?.hideRemoved && row.deactivated));
  if (sort) shown = sort(shown);
  const count = Math.max(1, Math.floor(parts) || 1);
  const size = Math.ceil(shown.length / count);
  if (size === 0) return [];
  const result: T[][] = [];
  for (let start = 0; start < shown.length; start += size) result.push(shown.slice(start, start + size));
  return result;
}

/** A standings cell as text by the column's renderer; null for the lives display. */
export function standingsCell(column: StandingsColumn, row: Partial<StandingsEntry>): string | null {
  const value = (row as Record<string, unknown>)[column._id];
  const number = typeof value === 'number' ? value : Number(value ?? 0);
  switch (column.renderer) {
    case 'int':
      return String(Math.round(number));
    case 'float':
    case 'corrected':
      return number.toFixed(2);
    case 'place':
      return row.finalResult ? String(Math.round(number)) : '';
    case 'lms-lives':
      return null;
    default:
      return value === undefined || value === null ? '' : String(value);
  }
}

interface TableState {
  columns: StandingsColumn[];
  parts: StandingsEntry[][];
}

interface TableSource {
  stage: Stage;
  config: StandingsConfig | null;
  rows: StandingsEntry[];
  max: number;
  parts: number;
  sort: boolean;
}

/** The standings of one group as card columns in the kit's scroll container. */
@Component({
  selector: 'zel-tournament-standings-table',
  imports: [TranslatePipe, ZelEntryNamePlaceholder, ZelLmsLives, ZelScrollContainer],
  host: { class: 'zel-tournament-standings-table', '[class.no-border]': 'noBorder()' },
  template: `
    <zel-scroll-container
      [columns]="numColumns()"
      [manualScroll]="manualScroll()"
      [automaticScrolling]="automaticScrolling()"
      [scrollSpeed]="scrollSpeed()"
      [hideScrollbars]="hideScrollbars()"
      [scale]="scale()"
    >
      @for (part of state().parts; track $index) {
        <table class="card">
          <thead>
            <tr>
              <th class="position">#</th>
              <th class="name">Team</th>
              @for (column of state().columns; track $index) {
                <th class="value" [class.main]="column.main">{{ 'STANDINGS-TABLE_HEAD_' + column._id | translate }}</th>
              }
            </tr>
          </thead>
          <tbody>
            @for (row of part; track row._id) {
              <tr [attr.data-entry-id]="row.entryId">
                <td class="position">{{ row.result > 0 ? row.result : '-' }}</td>
                <td class="name"><zel-entry-name-placeholder [entryId]="row.entryId" /></td>
                @for (column of state().columns; track $index) {
                  <td class="value" [class.main]="column.main">
                    @if (column.renderer === 'lms-lives') {
                      <zel-lms-lives [lives]="row.lives" />
                    } @else {
                      {{ cell(column, row) }}
                    }
                  </td>
                }
              </tr>
            }
          </tbody>
        </table>
      }
    </zel-scroll-container>
  `,
  styles: `
    :host {
      display: block;
      min-height: 0;
    }
    .card {
      width: 100%;
      border-collapse: collapse;
      background: var(--background-bg-cards);
      border: 1px solid var(--foreground-fg-lines);
      border-radius: 8px;
    }
    :host(.no-border) .card {
      border: none;
    }
    th {
      text-align: left;
      font-weight: 600;
      color: var(--foreground-fg-muted);
    }
    tr {
      height: 2.462em;
    }
    tbody tr + tr td {
      border-top: 1px solid var(--foreground-fg-lines);
    }
    /* Without the card's border the rows' lines are drawn as shadows on separate cells: a change of
       one cell then lays out its row, where collapsed borders lay out the whole table again. The
       extra half pixels above and below a line are the halves a collapsed line takes from each cell. */
    :host(.no-border) .card {
      border-collapse: separate;
      border-spacing: 0;
    }
    :host(.no-border) tbody tr + tr td {
      border-top: none;
      box-shadow: inset 0 1px 0 var(--foreground-fg-lines);
      padding-top: 1.5px;
    }
    :host(.no-border) tbody tr:not(:last-child) td {
      padding-bottom: 1.5px;
    }
    :host(.no-border) tbody tr + tr td.position {
      padding-top: 0.5px;
    }
    :host(.no-border) tbody tr:not(:last-child) td.position {
      padding-bottom: 0.5px;
    }
    .position {
      width: 1.154em;
      text-align: center;
      padding: 0 0.4em;
    }
    .value {
      width: 2.538em;
      text-align: center;
    }
    .main {
      font-weight: 700;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TournamentStandingsTableComponent {
  readonly groupId = input.required<string>();
  readonly stageId = input.required<string>();
  readonly numColumns = input(1);
  readonly maxStandingsColumns = input(5);
  readonly config = input<Observable<StandingsConfig | null | undefined> | undefined>(undefined);
  readonly sort = input(false);
  readonly noBorder = input(false);
  readonly manualScroll = input(true);
  readonly automaticScrolling = input(false);
  readonly scrollSpeed = input(30);
  readonly hideScrollbars = input(false);
  readonly scale = input(1);

  private readonly tournament = inject(TournamentServiceBase);
  private readonly inputs = computed(() => ({
    groupId: this.groupId(),
    stageId: this.stageId(),
    config: this.config(),
    max: this.maxStandingsColumns(),
    parts: this.numColumns(),
    sort: this.sort(),
  }));

  /** What the table is built from; a change that touches stage and standings sets it twice in a row. */
  private readonly source = toSignal(
    toObservable(this.inputs).pipe(
      switchMap(({ groupId, stageId, config, max, parts, sort }) => {
        const streams = this.tournament.streams;
        // Without a configuration of its own the table reads the stage's: one stage stream, so a
        // change of the stage sets the source once and not once per derived stream.
        const stage$: Observable<[Stage, StandingsConfig | null | undefined]> = config
          ? combineLatest([streams.stageById(stageId), config])
          : streams.stageById(stageId).pipe(map((stage) => [stage, stage.standingsConfig] as [Stage, StandingsConfig]));
        return combineLatest([stage$, streams.standingsByGroup(groupId)]).pipe(
          map(([[stage, standingsConfig], rows]): TableSource => ({
            stage,
            config: standingsConfig ?? null,
            rows,
            max,
            parts,
            sort,
          })),
          catchError((error: unknown) => {
            console.error(error);
            return of(null);
          }),
        );
      }),
    ),
    { initialValue: null },
  );

  /** The table, built when it is drawn: once for the stage and standings that arrived since the last frame. */
  protected readonly state = computed<TableState>(() => {
    const source = this.source();
    if (!source) return { columns: [], parts: [] };
    try {
      return this.build(source.stage, source.config, source.rows, source.max, source.parts, source.sort);
    } catch (error: unknown) {
      console.error(error);
      return { columns: [], parts: [] };
    }
  });

  private build(
    stage: Stage,
    config: StandingsConfig | null,
    rows: StandingsEntry[],
    max: number,
    parts: number,
    sort: boolean,
  ): TableState {
    const selected = StandingsCalculator.getSelectedColumns(
      stage.tournamentMode,
      stage.options ?? {},
      config?.columns ?? [],
    );
    const columns = visibleStandingsColumns(selected, config, max);
    const sorter = sort
      ? (list: StandingsEntry[]) => StandingsCalculator.sortStandings(list, config ?? {}, selected)
      : undefined;
    return { columns, parts: standingsParts(rows, config, parts, sorter) };
  }

  protected cell(column: StandingsColumn, row: StandingsEntry): string | null {
    return standingsCell(column, row);
  }
}
