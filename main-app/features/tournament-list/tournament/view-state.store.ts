import { Injectable, inject } from '@angular/core';

import type { DisciplineId, GroupId, StageId, TournamentId } from '@zel/engine';

import { TournamentService } from '../../../storage';

export type TreeViewState = 'tree' | 'list';

const disciplineKey = (tournamentId: TournamentId) => 'lastDiscipline_' + tournamentId;
const groupKey = (disciplineId: DisciplineId, stageId: StageId) => `lastSelectedGroup_${disciplineId}_${stageId}`;
const treeKey = (disciplineId: DisciplineId, stageId: StageId) => `treeViewState_${disciplineId}_${stageId}`;

/**
 * The last discipline, group and bracket view chosen in this tab. Kept in the tab's session
 * storage: it survives reloads of the tab and is not shared with other tabs.
 */
@Injectable({ providedIn: 'root' })
export class ViewStateStore {
  private readonly storage: Storage = sessionStorage;
  private readonly tournaments = inject(TournamentService);

  saveLastSelectedDiscipline(tournamentId: TournamentId, disciplineId: DisciplineId): void {
    this.write(disciplineKey(tournamentId), disciplineId);
  }

  /** The stored discipline when it is one of the given ones, else the first given one. */
  getLastSelectedDiscipline(
    tournamentId: TournamentId,
    disciplines: ReadonlyArray<{ _id: DisciplineId }>,
  ): DisciplineId {
    const stored = this.read(disciplineKey(tournamentId));
    const match = disciplines.find((d) => d._id === stored);
    return (match ?? disciplines[0])._id;
  }

  /** Without a group the stored choice is forgotten. */
  saveLastSelectedGroup(disciplineId: DisciplineId, stageId: StageId, groupId: GroupId | null | undefined): void {
    const key = groupKey(disciplineId, stageId);
    if (groupId) this.write(key, groupId);
    else this.remove(key);
  }

  /** The stored group when the stage still has it, else the stage's first group; none without groups. */
  getLastSelectedGroup(disciplineId: DisciplineId, stageId: StageId): GroupId | undefined {
    const groups = this.tournaments.reader.groupsByStage(stageId);
    const stored = this.read(groupKey(disciplineId, stageId));
    return (groups.find((g) => g._id === stored) ?? groups[0])?._id;
  }

  saveTreeViewState(disciplineId: DisciplineId, stageId: StageId, view: TreeViewState): void {
    this.write(treeKey(disciplineId, stageId), view);
  }

  /** The stored view, else "tree" for a bracket and "list" otherwise. */
  getTreeViewState(disciplineId: DisciplineId, stageId: StageId, isBracket: boolean): TreeViewState {
    const stored = this.read(treeKey(disciplineId, stageId));
    if (stored === 'tree' || stored === 'list') return stored;
    return isBracket ? 'tree' : 'list';
  }

  // A storage that refuses (private mode, quota) only costs the remembered choice.
  private read(key: string): string | null {
    try {
      return this.storage.getItem(key);
    } catch {
      return null;
    }
  }
  private write(key: string, value: string): void {
    try {
      this.storage.setItem(key, value);
    } catch {
      /* the choice is not remembered */
    }
  }
  private remove(key: string): void {
    try {
      this.storage.removeItem(key);
    } catch {
      /* nothing to forget */
    }
  }
}
