import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  Directive,
  ElementRef,
  computed,
  inject,
  input,
  signal,
} from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { TranslatePipe } from '@ngx-translate/core';
import { type Observable, catchError, combineLatest, distinctUntilChanged, map, of, switchMap } from 'rxjs';

import {
  type ShownStandingsOptions,
  type ShownStandingsRow,
  StandingsCalculator,
  type Stage,
  type StandingsColumn,
  type StandingsConfig,
  type StandingsEntry,
} from '@zel/engine';
import { TournamentServiceBase } from '../../../storage';
import { ZelEntryNamePlaceholder, ZelLmsLives, ZelScrollContainer } from '../../../ui-kit';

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
export function standingsParts<T extends Readonly<Record<string, unknown>>>(
  rows: readonly T[],
  config: Partial<Pick<StandingsConfig, 'hidePaused' | 'hideRemoved'>> | null | undefined,
  parts: number,
  sort?: (rows: T[]) => T[],
): T[][] {
  let shown = rows.filter(
    (row) => !(config?.hidePaused && row['paused']) && !(config?.hideRemoved && row['deactivated']),
  );
  if (sort) shown = sort(shown);
  const count = Math.max(1, Math.floor(parts) || 1);
  const size = Math.ceil(shown.length / count);
  if (size === 0) return [];
  const result: T[][] = [];
  for (let start = 0; start < shown.length; start += size) result.push(shown.slice(start, start + size));
  return result;
}

/** What the table's cells read of a row: its place, lives and the columns' fields. */
export type DrawnStandingsRow = Partial<Pick<StandingsEntry, 'entryId' | 'result' | 'finalResult' | 'lives'>> &
  Record<string, unknown>;

/** A standings cell as text by the column's renderer; null for the lives display. */
export function standingsCell(column: StandingsColumn, row: DrawnStandingsRow): string | null {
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

/** Rows drawn together: a block out of view is drawn as one empty row of its height. */
export const STANDINGS_BLOCK_ROWS = 8;
/** How far beyond the view blocks are drawn, so scrolling finds them ready. */
const DRAW_AHEAD = '64px 0px';

/** The rows cut into blocks of `size` consecutive rows. */
export function standingsBlocks<T>(rows: readonly T[], size = STANDINGS_BLOCK_ROWS): T[][] {
  const blocks: T[][] = [];
  for (let start = 0; start < rows.length; start += size) blocks.push(rows.slice(start, start + size));
  return blocks;
}

/**
 * The longest text each column shows in any row, for the table's sizing row: the columns then
 * keep their widths whichever rows are drawn. Null for the lives display, which takes the most lives.
 */
export function widestStandingsCells(
  columns: readonly StandingsColumn[],
  rows: readonly DrawnStandingsRow[],
): { position: string; cells: (string | null)[]; lives: number } {
  let position = '-';
  let lives = 0;
  const cells = columns.map((column): string | null => (column.renderer === 'lms-lives' ? null : ''));
  for (const row of rows) {
    const place = (row.result ?? 0) > 0 ? String(row.result) : '-';
    if (place.length > position.length) position = place;
    lives = Math.max(lives, row.lives ?? 0);
    columns.forEach((column, i) => {
      const text = standingsCell(column, row);
      if (text !== null && text.length > (cells[i] ?? '').length) cells[i] = text;
    });
  }
  return { position, cells, lives };
}

interface TablePart {
  blocks: ShownStandingsRow[][];
}

interface TableState {
  columns: StandingsColumn[];
  parts: TablePart[];
  widest: ReturnType<typeof widestStandingsCells>;
}

const EMPTY_STATE: TableState = { columns: [], parts: [], widest: { position: '-', cells: [], lives: 0 } };

/** The shown columns and what the engine is asked for: their fields, the hidden rows, the ranking. */
interface TableShape {
  columns: StandingsColumn[];
  fields: string[];
  options: ShownStandingsOptions;
}

/** The table's shape from the stage's mode and options and the standings configuration. */
export function standingsTableShape(
  stage: Pick<Stage, 'tournamentMode' | 'options'>,
  config: StandingsConfig | null,
  max: number,
  sort: boolean,
): TableShape {
  const selected = StandingsCalculator.getSelectedColumns(
    stage.tournamentMode,
    stage.options ?? {},
    config?.columns ?? [],
  );
  const columns = visibleStandingsColumns(selected, config, max);
  const options: ShownStandingsOptions = { hidePaused: !!config?.hidePaused, hideRemoved: !!config?.hideRemoved };
  if (sort) options.sortColumns = selected;
  return { columns, fields: columns.map((column) => column._id), options };
}

const sameShape = (a: TableShape, b: TableShape) =>
  JSON.stringify([a.columns, a.options]) === JSON.stringify([b.columns, b.options]);

interface TableSource {
  columns: StandingsColumn[];
  rows: ShownStandingsRow[];
  parts: number;
}

/** A body of the table's rows, watched by its table to draw it only in or near the view. */
@Directive({
  selector: 'tbody[zelStandingsBlock]',
  host: { '[attr.data-block]': 'key()' },
})
export class StandingsBlock {
  readonly key = input.required<string>({ alias: 'zelStandingsBlock' });

  constructor() {
    const body = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
    const table = inject(TournamentStandingsTableComponent);
    table.observe(body);
    inject(DestroyRef).onDestroy(() => table.unobserve(body));
  }
}

/**
 * A row's name cell with the entry's name in a view of its own: the row's view is checked again
 * whenever its cells change (a new standing, other columns), the name's only when its entry does.
 */
@Component({
  selector: 'td[zelStandingsName]',
  imports: [ZelEntryNamePlaceholder],
  template: '<zel-entry-name-placeholder [entryId]="entryId()" />',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class StandingsNameCell {
  readonly entryId = input.required<string>({ alias: 'zelStandingsName' });
}

/**
 * The standings of one group as card columns in the kit's scroll container. Long tables draw
 * only the blocks of rows in or near the view; the others keep their height as empty rows.
 */
@Component({
  selector: 'zel-tournament-standings-table',
  imports: [StandingsBlock, StandingsNameCell, TranslatePipe, ZelLmsLives, ZelScrollContainer],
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
      @for (part of state().parts; track $index; let p = $index) {
        <table class="card">
          <thead>
            <tr>
              <th class="position">#</th>
              <th class="name">Team</th>
              @for (column of state().columns; track $index) {
                <th class="value" [class.main]="column.main">{{ 'STANDINGS-TABLE_HEAD_' + column._id | translate }}</th>
              }
            </tr>
            <!-- No height and nothing shown: the widest texts of all rows, whichever are drawn. -->
            <tr class="sizing" aria-hidden="true">
              <td class="position">{{ state().widest.position }}</td>
              <td class="name"></td>
              @for (column of state().columns; track $index; let c = $index) {
                <td class="value" [class.main]="column.main">
                  @if (column.renderer === 'lms-lives') {
                    <zel-lms-lives [lives]="state().widest.lives" />
                  } @else {
                    {{ state().widest.cells[c] }}
                  }
                </td>
              }
            </tr>
          </thead>
          @for (block of part.blocks; track $index; let b = $index) {
            <tbody [zelStandingsBlock]="p + ':' + b">
              @if (drawn(p, b)) {
                <!-- Rows keep their views by place: a new order changes texts, not elements. -->
                @for (row of block; track $index) {
                  <tr [attr.data-entry-id]="row.entryId">
                    <td class="position">{{ row.result > 0 ? row.result : '-' }}</td>
                    <td class="name" [zelStandingsName]="row.entryId"></td>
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
              } @else {
                <tr class="undrawn">
                  <td
                    [attr.colspan]="state().columns.length + 2"
                    [style.height]="undrawnHeight(p, b, block.length)"
                  ></td>
                </tr>
              }
            </tbody>
          }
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
    /* A line above every row but the first; a table's rows come in several bodies. */
    tbody tr + tr td,
    tbody + tbody tr:first-child td {
      border-top: 1px solid var(--foreground-fg-lines);
    }
    tr.sizing {
      height: 0;
    }
    tr.sizing td {
      height: 0;
      padding-top: 0;
      padding-bottom: 0;
      border: none;
      line-height: 0;
      visibility: hidden;
    }
    tr.undrawn td {
      padding: 0;
    }
    /* Without the card's border the rows' lines are drawn as shadows on separate cells: a change of
       one cell then lays out its row, where collapsed borders lay out the whole table again. The
       extra half pixels above and below a line are the halves a collapsed line takes from each cell. */
    :host(.no-border) .card {
      border-collapse: separate;
      border-spacing: 0;
    }
    :host(.no-border) tbody tr + tr td,
    :host(.no-border) tbody + tbody tr:first-child td {
      border-top: none;
      box-shadow: inset 0 1px 0 var(--foreground-fg-lines);
      padding-top: 1.5px;
    }
    :host(.no-border) tbody tr:not(:last-child) td,
    :host(.no-border) tbody:not(:last-child) tr td {
      padding-bottom: 1.5px;
    }
    :host(.no-border) tbody tr + tr td.position,
    :host(.no-border) tbody + tbody tr:first-child td.position {
      padding-top: 0.5px;
    }
    :host(.no-border) tbody tr:not(:last-child) td.position,
    :host(.no-border) tbody:not(:last-child) tr td.position {
      padding-bottom: 0.5px;
    }
    :host(.no-border) tr.undrawn td {
      padding: 0;
      box-shadow: none;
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

  /**
   * What the table is built from. The engine gives the rows as shown: without the hidden ones, in
   * order, with only the fields drawn; a change of the stage that keeps the table's shape reads
   * no rows again.
   */
  private readonly source = toSignal(
    toObservable(this.inputs).pipe(
      switchMap(({ groupId, stageId, config, max, parts, sort }) => {
        const streams = this.tournament.streams;
        // Without a configuration of its own the table reads the stage's: one stage stream, so a
        // change of the stage sets the source once and not once per derived stream.
        const stage$: Observable<[Stage, StandingsConfig | null | undefined]> = config
          ? combineLatest([streams.stageById(stageId), config])
          : streams.stageById(stageId).pipe(map((stage) => [stage, stage.standingsConfig] as [Stage, StandingsConfig]));
        return stage$.pipe(
          map(([stage, standingsConfig]) => {
            try {
              return standingsTableShape(stage, standingsConfig ?? null, max, sort);
            } catch (error: unknown) {
              // An unreadable configuration empties the table until the stage changes again.
              console.error(error);
              return null;
            }
          }),
          distinctUntilChanged((a, b) => (a && b ? sameShape(a, b) : a === b)),
          switchMap((shape) =>
            shape
              ? streams
                  .shownStandingsRows(groupId, shape.fields, shape.options)
                  .pipe(map((rows): TableSource => ({ columns: shape.columns, rows, parts })))
              : of(null),
          ),
          catchError((error: unknown) => {
            console.error(error);
            return of(null);
          }),
        );
      }),
    ),
    { initialValue: null },
  );

  /** The table, built when it is drawn: once for the rows that arrived since the last frame. */
  protected readonly state = computed<TableState>(() => {
    const source = this.source();
    if (!source) return EMPTY_STATE;
    const cut = standingsParts(source.rows, null, source.parts);
    return {
      columns: source.columns,
      parts: cut.map((part) => ({ blocks: standingsBlocks(part) })),
      widest: widestStandingsCells(source.columns, source.rows),
    };
  });

  // ---- drawing only the blocks in view ----

  /**
   * The blocks in or near the view by "part:block", as the observer last told; null where there
   * is no observer (every block is drawn). Before its first answer the first two blocks of each
   * part are drawn.
   */
  private readonly inView = signal<ReadonlySet<string> | null>(
    typeof IntersectionObserver === 'undefined' ? null : new Set<string>(),
  );
  private told = false;
  /** The height of one row of a block when it was last drawn, in px. */
  private readonly rowHeights = new Map<string, number>();
  private readonly observer =
    typeof IntersectionObserver === 'undefined'
      ? null
      : new IntersectionObserver((entries) => this.seen(entries), {
          rootMargin: DRAW_AHEAD,
          scrollMargin: DRAW_AHEAD,
        } as IntersectionObserverInit);

  constructor() {
    inject(DestroyRef).onDestroy(() => this.observer?.disconnect());
  }

  protected drawn(part: number, block: number): boolean {
    const inView = this.inView();
    if (!inView) return true;
    return this.told ? inView.has(`${part}:${block}`) : block < 4;
  }

  protected undrawnHeight(part: number, block: number, rows: number): string {
    const row = this.rowHeights.get(`${part}:${block}`);
    return row ? `${row * rows}px` : `${rows * 2.5}em`;
  }

  /** @internal Called by each block's body as it is made and destroyed. */
  observe(body: HTMLElement): void {
    this.observer?.observe(body);
  }
  /** @internal */
  unobserve(body: HTMLElement): void {
    this.observer?.unobserve(body);
  }

  private seen(entries: IntersectionObserverEntry[]): void {
    const previous = this.inView() ?? new Set<string>();
    const next = new Set(previous);
    for (const entry of entries) {
      const body = entry.target as HTMLTableSectionElement;
      const key = body.dataset['block'];
      if (!key) continue;
      if (entry.isIntersecting) {
        next.add(key);
      } else {
        next.delete(key);
        // Out of view with its rows drawn (the first answer finds the top blocks drawn): its
        // placeholder takes the height its rows had.
        const rows = body.rows.length;
        const drawn = rows > 0 && !body.rows[0].classList.contains('undrawn');
        if (drawn && body.offsetHeight > 0) this.rowHeights.set(key, body.offsetHeight / rows);
      }
    }
    const changed = !this.told || next.size !== previous.size || [...next].some((key) => !previous.has(key));
    this.told = true;
    if (changed) this.inView.set(next);
  }

  protected cell(column: StandingsColumn, row: ShownStandingsRow): string | null {
    return standingsCell(column, row);
  }
}
