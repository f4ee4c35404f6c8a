import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { TranslateService } from '@ngx-translate/core';
import { combineLatest, map, switchMap } from 'rxjs';

import { AppLogger, lookupModeConfig, type Group, type Stage } from '@zel/engine';

import { TournamentService } from '../../../../storage';
import { ZelNumberSelect, safeInstant } from '../../../../ui-kit';

/** Whether a group plays a planned number of rounds. */
export function hasPlannedRounds(
  mode: string | undefined,
  options: { preDrawMatches?: boolean; numRoundsPlanned?: number } | undefined,
): boolean {
  if (!options?.numRoundsPlanned) return false;
  let supportsPreDraw = false;
  try {
    supportsPreDraw = !!(mode && lookupModeConfig(mode).supportsPreDraw);
  } catch {
    supportsPreDraw = false;
  }
  return supportsPreDraw ? !!options.preDrawMatches : true;
}

/** The numbers the planned-rounds select offers: never below the current round, never empty. */
export function plannedRoundChoices(
  current: number,
  minimum: number | undefined,
  maximum: number | undefined,
): number[] {
  const from = Math.max(minimum ?? 1, current, 1);
  const to = Math.max(maximum ?? 20, from);
  return Array.from({ length: to - from + 1 }, (_, i) => from + i);
}

/** One group of the current-round widget: its current and last round, or the planned rounds to choose. */
@Component({
  selector: 'app-current-round-widget-group-row',
  imports: [ReactiveFormsModule, ZelNumberSelect],
  template: `
    @if (view(); as v) {
      <div class="group-row" data-testid="current-round-row">
        @if (prefix()) {
          <span class="disciplines">{{ prefix() }}</span>
        }
        <span class="group-name">{{ groupName() }}</span>{{ ' ' }}
        <span class="rounds" data-testid="round-numbers"
          >{{ v.current }} /
          @if (v.planned) {
            <zel-number-select class="tiny" [formControl]="plannedControl" [options]="v.choices" />
          } @else {
            {{ v.last }}
          }
        </span>
      </div>
    }
  `,
  styles: `
    .group-row {
      display: flex;
      align-items: center;
      gap: 6px;
    }
    .rounds {
      display: inline-flex;
      align-items: center;
      gap: 4px;
    }
    zel-number-select {
      width: 80px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CurrentRoundWidgetGroupRowComponent {
  private readonly logger = AppLogger.get('CurrentRoundWidgetGroupRowComponent');
  private readonly tournaments = inject(TournamentService);
  private readonly translate = inject(TranslateService);
  readonly group = input.required<Group>();
  readonly stage = input.required<Stage>();
  readonly prefix = input('');
  protected readonly plannedControl = new FormControl<number | null>(null);

  protected readonly groupName = computed(() => {
    const group = this.group();
    return group.name
      ? safeInstant(this.translate, group.name)
      : safeInstant(this.translate, 'COMMON-TOURNAMENT-GROUP_NAME', { index: group.order + 1 });
  });

  readonly view = toSignal(
    toObservable(this.group).pipe(
      switchMap((group) => {
        const streams = this.tournaments.streams;
        return combineLatest([
          streams.currentRoundNumByGroup(group._id),
          streams.lastRoundNumByGroup(group._id),
          streams.minPlannedRoundsByGroup(group._id),
          streams.maxPlannedRoundsByGroup(group._id),
        ]).pipe(
          map(([current, last, min, max]) => {
            const stage = this.stage();
            const options = { ...(stage.options ?? {}), ...(group.options ?? {}) };
            const planned = hasPlannedRounds(group.tournamentMode ?? stage.tournamentMode, options);
            if (planned) this.plannedControl.setValue(last, { emitEvent: false });
            return {
              current,
              last,
              planned,
              choices: plannedRoundChoices(current, min || undefined, max || undefined),
            };
          }),
        );
      }),
    ),
  );

  constructor() {
    this.plannedControl.valueChanges.subscribe((n) => {
      if (typeof n !== 'number') return;
      this.tournaments.manager
        .updateOptionsForStage(this.group().stageId, { numRoundsPlanned: n })
        .catch((error) => this.logger.error('Failed to update options for stage', error));
    });
  }
}
