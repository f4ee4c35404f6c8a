import { CdkDrag, CdkDragDrop, CdkDropList, CdkDropListGroup } from '@angular/cdk/drag-drop';
import { ChangeDetectionStrategy, Component, computed, inject, input, signal } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { catchError, combineLatest, of, switchMap } from 'rxjs';

import {
  AppLogger,
  CoreError,
  GroupDistribution,
  InvalidPoulesEntryCountError,
  PouleDraw,
  type Group,
  type Stage,
} from '@zel/engine';

import { TournamentService } from '../../../storage';
import { ZelButton, ZelInfoBox } from '../../../ui-kit';
import { DragableEntryListItemComponent } from './dragable-entry-list-item.component';
import { listsToSave, nextGroupLetter, seedNumbers, type DropListData } from './edit-groups-model';
import { GroupComponent } from './group.component';

const SUBSTITUTES = 'substitutes';

/** Fills the groups of a stage in group creation by hand, by distribution or by shuffling, then starts it. */
@Component({
  selector: 'app-edit-groups',
  imports: [
    CdkDrag,
    CdkDropList,
    CdkDropListGroup,
    DragableEntryListItemComponent,
    GroupComponent,
    TranslatePipe,
    ZelButton,
    ZelInfoBox,
  ],
  host: { class: 'app-edit-groups' },
  template: `
    <header class="page-header">
      <h1>{{ (isPoules() ? 'TOURNAMENT_SETUP-HEADER-POULES' : 'TOURNAMENT_SETUP-HEADER-GROUPS') | translate }}</h1>
      <zel-button
        appearance="primary"
        color="primary"
        label="TOURNAMENT_SETUP-HEADER_BTN-START_DISCIPLINE"
        data-testid="start-groups"
        (click)="start()"
      />
    </header>
    @if (error()) {
      <zel-info-box type="warn" class="error" data-testid="groups-error" [message]="error()" />
    }
    <div class="body" cdkDropListGroup>
      <section class="participants">
        <div class="section-header">
          <h2>{{ 'TOURNAMENT_SETUP-HEADER-PARTICIPANTS' | translate }} ({{ substitutes().length }})</h2>
          @if (isPoules()) {
            <zel-button
              label="TOURNAMENT_SETUP-BUTTON-DISTRIBUTE_POULES"
              data-testid="distribute"
              [disabled]="substitutes().length === 0"
              (click)="distribute()"
            />
          } @else {
            <zel-button
              label="TOURNAMENT_SETUP-BUTTON-DISTRIBUTE"
              data-testid="distribute"
              [disabled]="substitutes().length === 0 || groups().length === 0"
              (click)="distribute()"
            />
          }
        </div>
        <div class="entries" cdkDropList [cdkDropListData]="substituteData()" (cdkDropListDropped)="drop($event)">
          @for (entryId of substitutes(); track entryId) {
            <app-dragable-entry-list-item cdkDrag [entryId]="entryId" [seedNumber]="seeds()[entryId]" />
          }
        </div>
      </section>
      <section class="groups" (scroll)="onScroll($event)">
        <div class="section-header" [class.shadow]="scrolled()">
          <h2>
            {{ (isPoules() ? 'TOURNAMENT_SETUP-HEADER-POULES' : 'TOURNAMENT_SETUP-HEADER-GROUPS') | translate }} ({{
              groups().length
            }})
          </h2>
          <zel-button
            label="TOURNAMENT_SETUP-BUTTON-GROUPS_ADD"
            icon="add"
            data-testid="add-group"
            (click)="addGroup()"
          />
          @if (!isPoules()) {
            <zel-button
              label="TOURNAMENT_SETUP-BUTTON-GROUPS_SHUFFLE"
              data-testid="shuffle-groups"
              [disabled]="allGroupsEmpty()"
              (click)="shuffle()"
            />
          }
          <zel-button
            label="TOURNAMENT_SETUP-BUTTON-GROUPS_CLEAR_ENTRIES"
            data-testid="clear-groups"
            [disabled]="allGroupsEmpty()"
            (click)="clear()"
          />
        </div>
        <div class="group-list">
          @for (group of groups(); track group._id) {
            <app-group
              [tournamentId]="tournamentId()"
              [disciplineId]="disciplineId()"
              [stageId]="stageId()"
              [groupId]="group._id"
              [seedNumbers]="seeds()"
              (dropped)="drop($event)"
            />
          }
        </div>
      </section>
    </div>
  `,
  styleUrls: ['../stage-page.css', './edit-groups.component.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EditGroupsComponent {
  readonly tournamentId = input<string>('');
  readonly disciplineId = input.required<string>();
  readonly stageId = input.required<string>();

  private readonly logger = AppLogger.get('EditGroupsComponent');
  private readonly tournament = inject(TournamentService);
  private readonly translate = inject(TranslateService);

  readonly error = signal('');
  protected readonly scrolled = signal(false);

  private readonly ids = computed(() => ({ disciplineId: this.disciplineId(), stageId: this.stageId() }));
  protected readonly stage = toSignal(
    toObservable(this.stageId).pipe(
      switchMap((id) => this.tournament.streams.stageById(id)),
      catchError(() => of(null)),
    ),
    { initialValue: null as Stage | null },
  );
  readonly substitutes = toSignal(
    toObservable(this.disciplineId).pipe(
      switchMap((id) => this.tournament.streams.entriesWithoutGroup(id)),
      catchError((error: unknown) => {
        console.error(error);
        return of([] as string[]);
      }),
    ),
    { initialValue: [] as string[] },
  );
  readonly groups = toSignal(
    toObservable(this.ids).pipe(
      switchMap(({ stageId }) => this.tournament.streams.groupsByStage(stageId)),
      catchError(() => of([] as Group[])),
    ),
    { initialValue: [] as Group[] },
  );
  private readonly activeEntries = toSignal(
    toObservable(this.disciplineId).pipe(
      switchMap((id) => combineLatest([this.tournament.streams.entriesByDiscipline(id)])),
      catchError(() => of([[] as string[]])),
    ),
    { initialValue: [[] as string[]] },
  );

  readonly isPoules = computed(() => this.stage()?.tournamentMode === 'poules');
  protected readonly seeds = computed(() => (this.isPoules() ? seedNumbers(this.activeEntries()[0]) : {}));
  protected readonly substituteData = computed<DropListData>(() => ({ source: SUBSTITUTES, list: this.substitutes() }));
  protected readonly allGroupsEmpty = computed(() => {
    this.groups();
    this.substitutes();
    return this.tournament.reader.allGroupsEmpty(this.disciplineId());
  });

  protected onScroll(event: Event): void {
    this.scrolled.set((event.target as HTMLElement).scrollTop > 10);
  }

  /** Adds a group to the edited stage: a poule named by the first free letter, else a group with the stage's settings. */
  async addGroup(): Promise<void> {
    const reader = this.tournament.reader;
    const stage = reader.stageById(this.stageId());
    try {
      if (this.isPoules()) {
        const names = reader.groupsByDisciplines([this.disciplineId()]).map((g) => g.name);
        await this.tournament.manager.addGroup(
          this.disciplineId(),
          stage._id,
          nextGroupLetter(names),
          stage.options ?? {},
          'poules',
        );
      } else {
        await this.tournament.manager.addGroup(
          this.disciplineId(),
          stage._id,
          '',
          stage.options ?? {},
          stage.tournamentMode,
        );
      }
    } catch (error) {
      this.logger.error('addGroup failed', error);
    }
  }

  async distribute(): Promise<void> {
    this.error.set('');
    try {
      if (this.isPoules()) await this.distributePoules();
      else await this.distributeGroups();
    } catch (error) {
      this.logger.error('distribute failed', error);
      this.error.set(error instanceof CoreError ? error.translatedMessage(this.translate) : String(error));
    }
  }

  async shuffle(): Promise<void> {
    const groups = this.groups();
    const lists = GroupDistribution.shuffleGroups(groups.map((g) => this.groupList(g._id)));
    for (const [i, group] of groups.entries()) await this.save({ source: group._id, list: lists[i] });
  }

  /** Takes every active entry of the discipline out of its group, back to the participants. */
  async clear(): Promise<void> {
    try {
      const entries = this.tournament.reader.entryIdsByDiscipline(this.disciplineId());
      await this.tournament.manager.assignEntriesToGroup(entries, this.stageId());
    } catch (error) {
      this.logger.error('clear failed', error);
    }
  }

  async drop(event: CdkDragDrop<DropListData>): Promise<void> {
    const lists = listsToSave({
      previous: event.previousContainer.data,
      current: event.container.data,
      previousIndex: event.previousIndex,
      currentIndex: event.currentIndex,
    });
    for (const list of lists) await this.save(list);
  }

  async start(): Promise<void> {
    const reader = this.tournament.reader;
    const wizzard = reader.tournamentById(reader.tournamentId()).wizzard;
    try {
      if (wizzard) {
        // a series wizard's stages start through the service's own start of chosen stages
        await this.tournament.startChosenStages([this.stageId()]);
        await this.tournament.navigate.toDisciplineMain(this.disciplineId(), this.stageId());
      } else {
        await this.tournament.finishGroupCreation(this.stageId());
      }
    } catch (error) {
      this.logger.error('start failed', error);
      this.error.set(error instanceof CoreError ? error.translatedMessage(this.translate) : String(error));
    }
  }

  /**
   * Saves one list in its displayed order: the participants' list as the stage's entries without
   * a group, a group's list as that group's entries.
   */
  private async save(data: DropListData): Promise<void> {
    if (data.source === SUBSTITUTES) {
      await this.tournament.manager.assignEntriesToGroup(data.list, this.stageId());
      return;
    }
    const group = this.tournament.reader.groupById(data.source);
    await this.tournament.manager.assignEntriesToGroup(data.list, group.stageId, group._id);
  }

  private groupList(groupId: string): string[] {
    return this.tournament.reader.entryIdsByGroup(groupId, { includeDeactivated: true });
  }

  private async distributeGroups(): Promise<void> {
    const groups = this.groups();
    // The distribution consumes the list it is given: what stays in it remains without a group.
    const remaining = [...this.substitutes()];
    const lists = GroupDistribution.addOrderedTeamsToGroups(
      remaining,
      groups.map((g) => this.groupList(g._id)),
    );
    await this.save({ source: SUBSTITUTES, list: remaining });
    for (const [i, group] of groups.entries()) await this.save({ source: group._id, list: lists[i] });
  }

  private async distributePoules(): Promise<void> {
    const reader = this.tournament.reader;
    const entries = reader.entryIdsByDiscipline(this.disciplineId());
    if (!PouleDraw.isValidPouleEntryCount(entries.length)) throw new InvalidPoulesEntryCountError(entries.length);
    const poules = PouleDraw.snakeDistribution(entries);
    const stage = reader.stageById(this.stageId());
    let groups = reader.groupsByStage(stage._id);
    for (let i = groups.length; i < poules.length; i++) {
      await this.tournament.manager.addGroup(
        this.disciplineId(),
        stage._id,
        String.fromCharCode(65 + i),
        stage.options ?? {},
        'poules',
      );
    }
    groups = reader.groupsByStage(stage._id);
    for (const [i, poule] of poules.entries()) {
      await this.save({ source: groups[i]._id, list: poule as string[] });
    }
  }
}
