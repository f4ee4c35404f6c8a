import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { catchError, combineLatest, map, of, switchMap, type Observable } from 'rxjs';

import { AppLogger, type Group, type Stage } from '@zel/engine';

import { TournamentService } from '../../../storage';
import { RoundListItemComponent } from './round-list-item.component';
import {
  entryDigest,
  groupRoundEntries,
  hidesThirdPlaceRound,
  lastEntryIndex,
  modeFlags,
  stageRoundEntries,
} from './round-list-model';

interface ListState {
  entries: string[][];
  mode: string | undefined;
}

/** The rounds of a stage (parallel rounds of its groups on one card) or of one group, newest as the mode orders them. */
@Component({
  selector: 'app-round-list',
  imports: [RoundListItemComponent],
  host: { class: 'app-round-list' },
  template: `
    @for (entry of state().entries; track digest(entry); let i = $index) {
      <app-round-list-item
        [roundIds]="entry"
        [isLast]="i === lastIndex()"
        [removeLastRoundAllowed]="!!flags().removeLastRoundAllowed"
        (removeLastRound)="removeLastRound()"
      />
    }
  `,
  styles: `
    :host {
      display: block;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class RoundListComponent {
  readonly stageId = input.required<string>();
  readonly groupId = input<string | undefined>(undefined);

  private readonly logger = AppLogger.get('RoundListComponent');
  private readonly tournament = inject(TournamentService);
  protected readonly digest = entryDigest;

  protected readonly state = toSignal(
    combineLatest([toObservable(this.stageId), toObservable(this.groupId)]).pipe(
      switchMap(([stageId, groupId]) => (groupId ? this.groupList(groupId) : this.stageList(stageId))),
      catchError((error: unknown) => {
        this.logger.error('round list failed', error);
        return of({ entries: [], mode: undefined } as ListState);
      }),
    ),
    { initialValue: { entries: [], mode: undefined } as ListState },
  );

  protected readonly flags = computed(() => modeFlags(this.state().mode));
  protected readonly lastIndex = computed(() =>
    lastEntryIndex(this.state().entries.length, this.flags().reverseRoundOrder),
  );

  private groupList(groupId: string): Observable<ListState> {
    const streams = this.tournament.streams;
    return combineLatest([streams.groupById(groupId), streams.roundIdsByGroup(groupId)]).pipe(
      map(([group, roundIds]) => {
        const stage = this.tournament.reader.stageOrNullById(group.stageId);
        const mode = group.tournamentMode ?? stage?.tournamentMode;
        const options = { ...(stage?.options ?? {}), ...(group.options ?? {}) };
        return { entries: groupRoundEntries(roundIds, hidesThirdPlaceRound(mode, options)), mode };
      }),
    );
  }

  private stageList(stageId: string): Observable<ListState> {
    const streams = this.tournament.streams;
    return combineLatest([
      streams.stageById(stageId),
      streams.groupsByStage(stageId),
      streams.roundIdsByStage(stageId),
    ]).pipe(
      map(([stage, groups, columns]: [Stage, Group[], string[][]]) => {
        const reader = this.tournament.reader;
        const perGroup = groups.map((group) => ({
          roundIds: reader.roundIdsByGroup(group._id),
          hideThirdPlace: hidesThirdPlaceRound(group.tournamentMode ?? stage.tournamentMode, {
            ...(stage.options ?? {}),
            ...(group.options ?? {}),
          }),
        }));
        return { entries: stageRoundEntries(columns, perGroup), mode: stage.tournamentMode };
      }),
    );
  }

  protected async removeLastRound(): Promise<void> {
    try {
      await this.tournament.manager.removeLastRound(this.stageId());
    } catch (error) {
      this.logger.error('removeLastRound failed', error);
    }
  }
}
