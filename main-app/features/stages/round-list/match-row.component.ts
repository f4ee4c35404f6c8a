import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  computed,
  inject,
  input,
  signal,
  viewChild,
} from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { NgComponentOutlet } from '@angular/common';
import { TranslatePipe } from '@ngx-translate/core';
import { catchError, map, of, switchMap } from 'rxjs';

import { AppLogger, summarizeMatchResult, type Match } from '@zel/engine';

import { TournamentService } from '../../../storage';
import { ZelEntryNamePlaceholder, ZelIcon, ZelIconButton } from '../../../ui-kit';
import { isResultEditable } from '../../display';
import { MatchResultDialogPort } from './match-result-dialog.port';
import { MatchResultViewPort } from './match-result-view.port';

/** How long the settings menu takes to slide in or out. */
export const MENU_SLIDE_MS = 250;

/** What the centre of a row shows for a match state. */
export type MatchRowCentre = 'result' | 'enter-result' | 'dash' | 'none' | 'vs';

export function matchRowCentre(state: string | undefined): MatchRowCentre {
  switch (state) {
    case 'played':
      return 'result';
    case 'running':
      return 'enter-result';
    case 'bye':
      return 'dash';
    case 'skipped':
    case 'incomplete':
      return 'none';
    default:
      return 'vs';
  }
}

/** The settings actions a match in this state offers, in menu order. */
export function matchRowActions(state: string | undefined): Array<'deactivate' | 'activate' | 'reset'> {
  const actions: Array<'deactivate' | 'activate' | 'reset'> = [];
  if (state !== 'played' && state !== 'bye' && state !== 'paused') actions.push('deactivate');
  if (state === 'paused') actions.push('activate');
  actions.push('reset');
  return actions;
}

/** The played result as "a : b" (points, sets or encounters won). */
export function matchResultText(match: Pick<Match, 'encounters'>): string {
  const [a, b] = summarizeMatchResult(match.encounters);
  return a === null || b === null ? '' : `${a} : ${b}`;
}

/** One match of a round card: court, both sides, the result, and a sliding settings menu. */
@Component({
  selector: 'app-match-row',
  imports: [NgComponentOutlet, TranslatePipe, ZelEntryNamePlaceholder, ZelIcon, ZelIconButton],
  host: { '[class]': 'rowClass()', '[class.last-row]': 'lastRow()', '[attr.data-match-id]': 'matchId()' },
  template: `
    @if (match(); as m) {
      <div class="row-content" [style.transform]="'translateX(' + -offset() + 'px)'">
        <div class="court">
          @if ((m.state === 'running' || m.state === 'planned') && courtNames()) {
            <span class="court-badge" data-testid="court-badge">{{ courtNames() }}</span>
          } @else if (m.state === 'paused') {
            <zel-icon icon="pause" data-testid="paused-icon" />
          }
        </div>
        <div class="side side-1">
          @if (m.entries[0]) {
            <zel-entry-name-placeholder [entryId]="m.entries[0]" [disciplineId]="disciplineId()" align="right" />
          }
        </div>
        <button type="button" class="centre" data-testid="match-centre" [disabled]="!editable()" (click)="openResult()">
          @switch (centre()) {
            @case ('result') {
              @if (resultView; as view) {
                <ng-container *ngComponentOutlet="view; inputs: { encounters: m.encounters }" />
              } @else {
                <span class="result" data-testid="match-result">{{ resultText() }}</span>
              }
            }
            @case ('enter-result') {
              {{ 'COMMON-BTN-ENTER_RESULT' | translate }}
            }
            @case ('dash') {
              -
            }
            @case ('vs') {
              {{ 'COMMON-VS' | translate }}
            }
          }
        </button>
        <div class="side side-2">
          @if (m.state === 'bye' && !m.entries[1]) {
            <span data-testid="bye-text">{{ 'COMMON-BYE' | translate }}</span>
          } @else if (m.entries[1]) {
            <zel-entry-name-placeholder [entryId]="m.entries[1]" [disciplineId]="disciplineId()" />
          }
        </div>
        <div class="more">
          @if (!menuOpen()) {
            <zel-icon-button
              icon="more_horiz"
              size="small"
              label="COMMON-BTN-MORE_OPTIONS"
              data-testid="match-more"
              (click)="openMenu()"
            />
          }
        </div>
      </div>
      @if (menuOpen()) {
        <div class="menu" #menu data-testid="match-menu">
          @for (action of actions(); track action) {
            @switch (action) {
              @case ('deactivate') {
                <button type="button" data-testid="menu-deactivate" (click)="run('pauseMatch')">
                  <zel-icon icon="pause" />{{ 'COMMON-BTN-DEACTIVATE' | translate }}
                </button>
              }
              @case ('activate') {
                <button type="button" data-testid="menu-activate" (click)="run('resumeMatch')">
                  <zel-icon icon="play_arrow" />{{ 'COMMON-BTN-ACTIVATE' | translate }}
                </button>
              }
              @case ('reset') {
                <button type="button" data-testid="menu-reset" (click)="run('resetMatch')">
                  <zel-icon icon="delete" />{{ 'COMMON-BTN-RESET_MATCH' | translate }}
                </button>
              }
            }
          }
          <zel-icon-button
            icon="close"
            size="small"
            label="COMMON-BTN-CLOSE"
            data-testid="menu-close"
            (click)="closeMenu()"
          />
        </div>
      }
    }
  `,
  styles: `
    :host {
      position: relative;
      display: block;
      overflow: hidden;
      border-bottom: 1px solid var(--foreground-fg-lines, #ddd);
    }
    :host(.last-row) {
      border-bottom: none;
    }
    :host(.paused) .row-content {
      opacity: 0.5;
    }
    .row-content {
      display: grid;
      grid-template-columns: 48px 1fr auto 1fr 40px;
      align-items: center;
      gap: 8px;
      min-height: 48px;
      padding: 0 8px;
      transition: transform 250ms ease;
    }
    .side-1 {
      text-align: right;
    }
    .centre {
      min-width: 72px;
      border: none;
      background: none;
      color: inherit;
      cursor: pointer;
      font: inherit;
    }
    .centre:disabled {
      cursor: default;
      color: inherit;
    }
    .court-badge {
      padding: 2px 6px;
      border-radius: 4px;
      background: var(--accent-primary-light);
      font-size: 12px;
    }
    .menu {
      position: absolute;
      top: 0;
      right: 0;
      bottom: 0;
      display: flex;
      align-items: center;
      gap: 4px;
      padding: 0 8px;
      background: var(--background-bg-cards);
    }
    .menu button {
      display: flex;
      align-items: center;
      gap: 4px;
      border: none;
      background: none;
      cursor: pointer;
      font: inherit;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class MatchRowComponent {
  readonly matchId = input.required<string>();
  readonly lastRow = input(false);

  private readonly logger = AppLogger.get('MatchRowComponent');
  private readonly tournament = inject(TournamentService);
  private readonly resultDialog = inject(MatchResultDialogPort);
  protected readonly resultView = inject(MatchResultViewPort).component;
  private readonly menuElement = viewChild<ElementRef<HTMLElement>>('menu');

  private readonly match$ = toObservable(this.matchId).pipe(
    switchMap((id) => this.tournament.streams.matchById(id)),
    catchError((error: unknown) => {
      this.logger.error('match stream failed', error);
      return of(null);
    }),
  );
  protected readonly match = toSignal(this.match$, { initialValue: null as Match | null });
  protected readonly courtNames = toSignal(
    toObservable(this.matchId).pipe(
      switchMap((id) => this.tournament.streams.courtsByMatch(id)),
      map((courts) => courts.map((c) => c.name).join(',')),
      catchError(() => of('')),
    ),
    { initialValue: '' },
  );
  protected readonly disciplineId = computed(() => {
    const match = this.match();
    if (!match) return undefined;
    return this.tournament.reader.stageOrNullById(match.stageId)?.disciplineIds[0];
  });

  protected readonly rowClass = computed(() => 'match-row ' + (this.match()?.state ?? ''));
  protected readonly centre = computed(() => matchRowCentre(this.match()?.state));
  protected readonly editable = computed(() => !!this.match() && isResultEditable(this.match()!.state));
  protected readonly actions = computed(() => matchRowActions(this.match()?.state));
  protected readonly resultText = computed(() => (this.match() ? matchResultText(this.match()!) : ''));

  readonly menuOpen = signal(false);
  protected readonly offset = signal(0);
  private sliding = false;

  protected openResult(): void {
    if (this.editable()) this.resultDialog.open(this.matchId());
  }

  openMenu(): void {
    if (this.sliding) return;
    this.sliding = true;
    this.menuOpen.set(true);
    // the row slides once the menu is laid out and its width is known
    requestAnimationFrame(() => {
      this.offset.set(this.menuElement()?.nativeElement.getBoundingClientRect().width ?? 0);
      setTimeout(() => (this.sliding = false), MENU_SLIDE_MS);
    });
  }

  closeMenu(): void {
    if (this.sliding) return;
    this.sliding = true;
    this.offset.set(0);
    setTimeout(() => {
      this.menuOpen.set(false);
      this.sliding = false;
    }, MENU_SLIDE_MS);
  }

  protected async run(operation: 'pauseMatch' | 'resumeMatch' | 'resetMatch'): Promise<void> {
    this.sliding = false;
    this.closeMenu();
    try {
      await this.tournament.manager[operation](this.matchId());
    } catch (error) {
      this.logger.error(operation + ' failed', error);
    }
  }
}
