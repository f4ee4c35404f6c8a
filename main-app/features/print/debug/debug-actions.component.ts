// The actions tab: move an entry between the disciplines of a shared stage, play
// every match on a court with a random result, delete or edit a stage.
import { ChangeDetectionStrategy, Component, InjectionToken, inject, signal } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { AppLogger, type Stage, type StageState } from '@zel/engine';
import { TournamentService } from '../../../storage';
import { disciplineDisplayName } from '../../../ui-kit';
import { playAllOpenMatches, type RandomSource } from './debug-actions';

/** The random source of "Play all open matches" (tests give a seeded one). */
export const DEBUG_RANDOM = new InjectionToken<RandomSource>('DEBUG_RANDOM', {
  providedIn: 'root',
  factory: () => Math.random,
});

export const STAGE_STATES: StageState[] = ['planned', 'group-creation', 'ready', 'running', 'finished', 'cancelled'];

@Component({
  selector: 'app-debug-actions',
  imports: [TranslatePipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    @if (sharedStage(); as stage) {
      <section class="move-entry">
        <h3>Move Entry</h3>
        <select #entrySelect class="entry" (change)="entryId.set(entrySelect.value)">
          <option value="" [selected]="!entryId()">Select an Entry</option>
          @for (e of entries(); track e._id) {
            <option [value]="e._id" [selected]="e._id === entryId()">{{ e.name }}</option>
          }
        </select>
        @if (entryId()) {
          <p class="current">Current Discipline: {{ currentDiscipline(stage) }}</p>
        }
        <select #disciplineSelect class="discipline" (change)="disciplineId.set(disciplineSelect.value)">
          <option value="" [selected]="!disciplineId()">Select a Discipline</option>
          @for (d of disciplines(); track d._id) {
            <option [value]="d._id" [selected]="d._id === disciplineId()">{{ d.label }}</option>
          }
        </select>
        <button type="button" class="move" (click)="moveEntry(stage)">Move Entry</button>
      </section>
    }
    <section class="play-all">
      <h3>Play all open matches</h3>
      <button type="button" class="play" (click)="playAll()">Play all open matches</button>
    </section>
    <section class="delete-stage">
      <h3>Delete Stage</h3>
      <select #deleteStageSelect class="stage" (change)="deleteId.set(deleteStageSelect.value)">
        <option value="">Select a Stage</option>
        @for (s of stages(); track s._id) {
          <option [value]="s._id">{{ s.name }}</option>
        }
      </select>
      <button type="button" class="delete" (click)="deleteStage()">{{ 'COMMON-BTN-DELETE' | translate }}</button>
    </section>
    <section class="update-stage">
      <h3>Update Stage</h3>
      <select #updateStageSelect class="stage" (change)="chooseStage(updateStageSelect.value)">
        <option value="">Select a Stage</option>
        @for (s of stages(); track s._id) {
          <option [value]="s._id">{{ s.name }}</option>
        }
      </select>
      <label
        >Name <input #nameField class="name" maxlength="200" [value]="name()" (input)="name.set(nameField.value)"
      /></label>
      <label
        >State
        <select #stateSelect class="state" (change)="chooseState(stateSelect.value)">
          @for (s of states; track s) {
            <option [value]="s" [selected]="s === state()">{{ s }}</option>
          }
        </select>
      </label>
      <button type="button" class="update" (click)="updateStage()">{{ 'COMMON-BTN-UPDATE' | translate }}</button>
    </section>
  `,
  styles: `
    section {
      margin-bottom: 16px;
      display: flex;
      flex-wrap: wrap;
      gap: 8px;
      align-items: center;
    }
    h3 {
      width: 100%;
      margin: 0;
      font-size: 15px;
    }
    .current {
      margin: 0;
    }
  `,
})
export class DebugActionsComponent {
  private readonly logger = AppLogger.get('DebugActionsComponent');
  private readonly tournaments = inject(TournamentService);
  private readonly random = inject(DEBUG_RANDOM);
  readonly states = STAGE_STATES;

  readonly entryId = signal('');
  readonly disciplineId = signal('');
  readonly deleteId = signal('');
  readonly updateId = signal('');
  readonly name = signal('');
  readonly state = signal<StageState>('planned');
  private readonly revision = signal(0);

  private get reader() {
    return this.tournaments.reader;
  }

  stages(): Stage[] {
    this.revision();
    return this.reader.stagesByTournament(this.reader.tournamentId());
  }

  /** The tournament's last stage when it belongs to more than one discipline. */
  sharedStage(): Stage | undefined {
    const stages = this.stages();
    const last = stages[stages.length - 1];
    return last && this.reader.disciplineIdsByStage(last._id).length > 1 ? last : undefined;
  }

  entries(): { _id: string; name: string }[] {
    this.revision();
    return this.reader.simpleEntriesByTournament().map((e) => ({ _id: e._id, name: e.name }));
  }

  disciplines(): { _id: string; label: string }[] {
    return this.reader
      .disciplinesByTournament(this.reader.tournamentId())
      .map((d) => ({ _id: d._id, label: disciplineDisplayName(d) }));
  }

  currentDiscipline(stage: Stage): string {
    const relation = this.assignment(stage);
    return relation ? disciplineDisplayName(this.reader.disciplineOrNullById(relation.disciplineId)) : '';
  }

  async moveEntry(stage: Stage): Promise<void> {
    const entryId = this.entryId();
    const disciplineId = this.disciplineId();
    if (!entryId || !disciplineId) return;
    if (this.assignment(stage)?.disciplineId === disciplineId) return;
    await this.tournaments.manager.moveEntryToDiscipline(entryId, disciplineId);
    this.entryId.set('');
    this.disciplineId.set('');
    this.revision.update((n) => n + 1);
  }

  async playAll(): Promise<number> {
    const saved = await playAllOpenMatches(this.reader, this.tournaments.manager, this.random, this.logger);
    this.revision.update((n) => n + 1);
    return saved;
  }

  async deleteStage(): Promise<void> {
    const stageId = this.deleteId();
    if (!stageId) return;
    try {
      await this.tournaments.manager.deleteStage(stageId);
    } catch (error) {
      this.logger.error('Could not delete stage', error);
      throw error;
    }
    this.deleteId.set('');
    this.revision.update((n) => n + 1);
  }

  /** The state picked in the list (the list offers only stage states). */
  chooseState(value: string): void {
    const state = this.states.find((s) => s === value);
    if (state) this.state.set(state);
  }

  chooseStage(stageId: string): void {
    this.updateId.set(stageId);
    const stage = stageId ? this.reader.stageOrNullById(stageId) : null;
    this.name.set(stage?.name ?? '');
    this.state.set(stage?.state ?? 'planned');
  }

  async updateStage(): Promise<void> {
    const stageId = this.updateId();
    if (!stageId) return;
    try {
      await this.tournaments.manager.updateStage(stageId, { name: this.name(), state: this.state() });
      this.revision.update((n) => n + 1);
    } catch (error) {
      this.logger.error('Could not update stage', error);
    }
  }

  private assignment(stage: Stage) {
    const entryId = this.entryId();
    if (!entryId) return undefined;
    try {
      return this.reader.assignmentByEntryAndStageId(entryId, stage._id);
    } catch {
      return undefined;
    }
  }
}
