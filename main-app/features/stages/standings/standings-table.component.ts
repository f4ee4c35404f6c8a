import { ChangeDetectionStrategy, Component, effect, inject, input, signal } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { catchError, of, switchMap, type Observable } from 'rxjs';

import type { Group, StandingsConfig } from '@zel/engine';

import { TournamentService } from '../../../storage';
import { ZelTab, ZelTabs } from '../../../ui-kit';
import { TournamentStandingsTableComponent } from '../../display';

/** The standings card of a stage: one tab per group (only with several), the chosen group's table. */
@Component({
  selector: 'app-standings-table',
  imports: [TournamentStandingsTableComponent, ZelTab, ZelTabs],
  host: { class: 'app-standings-table' },
  template: `
    @if (groups().length > 1) {
      <zel-tabs
        [selectedIndex]="selectedIndex()"
        (selectedIndexChange)="selectedIndex.set($event)"
        data-testid="standings-tabs"
      >
        @for (group of groups(); track group._id) {
          <zel-tab>{{ group.order + 1 }}</zel-tab>
        }
      </zel-tabs>
    }
    @if (groups()[selectedIndex()]; as group) {
      <zel-tournament-standings-table
        [groupId]="group._id"
        [stageId]="stageId()"
        [config]="config()"
        [sort]="sort()"
        [noBorder]="true"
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
export class StandingsTableComponent {
  readonly stageId = input.required<string>();
  readonly config = input<Observable<StandingsConfig | null | undefined> | undefined>(undefined);
  readonly sort = input(false);

  private readonly tournament = inject(TournamentService);
  protected readonly selectedIndex = signal(0);
  protected readonly groups = toSignal(
    toObservable(this.stageId).pipe(
      switchMap((id) => this.tournament.streams.groupsByStage(id)),
      catchError(() => of([] as Group[])),
    ),
    { initialValue: [] as Group[] },
  );

  constructor() {
    // every new group list starts again at the first group
    effect(() => {
      this.groups();
      this.selectedIndex.set(0);
    });
  }
}
