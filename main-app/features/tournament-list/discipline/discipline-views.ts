// The rules of the discipline page: which view a stage shows, how window tabs are named, what
// going back to an earlier stage deletes, and when a new round may be drawn.
import { lookupModeConfig, stageKindOfMode, type Stage, type StageKind } from '@zel/engine';

import type { DisciplineView } from '../../../storage';

/** The view a stage shows for the requested one (or none). */
export function getViewFromStage(stage: Pick<Stage, 'state'>, requested?: string | null): DisciplineView {
  if (stage.state === 'group-creation') return 'edit-groups';
  if (requested === 'edit-groups') return 'main';
  if (requested) return requested as DisciplineView;
  return stage.state === 'running' || stage.state === 'ready' ? 'main' : 'edit-groups';
}

/** A stage without a mode counts as qualifying. */
export function stageKind(stage: Pick<Stage, 'tournamentMode'> | null | undefined): StageKind {
  return stage?.tournamentMode ? stageKindOfMode(stage.tournamentMode) : 'qualifying';
}

/** The distinct kinds of the stages after `index`, in order, joined by "_" ("poules_elimination"). */
export function deletedStageKinds(stages: ReadonlyArray<Pick<Stage, 'tournamentMode'>>, index: number): string {
  const kinds: string[] = [];
  for (const stage of stages.slice(index + 1)) {
    const kind = stageKind(stage);
    if (!kinds.includes(kind)) kinds.push(kind);
  }
  return kinds.join('_');
}

/**
 * The new-round button: the stage is running or ready, its mode does not manage rounds itself,
 * and it has no round yet, or its mode cannot pre-draw, or pre-draw is off.
 */
export function newRoundButtonEnabled(
  stage: Pick<Stage, 'state' | 'tournamentMode' | 'options'>,
  roundCount: number,
): boolean {
  if (stage.state !== 'running' && stage.state !== 'ready') return false;
  const flags = lookupModeConfig(stage.tournamentMode);
  if (flags.autoManagedRounds) return false;
  return roundCount === 0 || !flags.supportsPreDraw || !stage.options?.preDrawMatches;
}

export interface NamedDiscipline {
  name?: string;
  shortName?: string;
}

/** A window tab's name: the discipline's display name for one discipline, else the short names joined by ",". */
export function windowTabName(
  disciplines: readonly NamedDiscipline[],
  displayName: (d: NamedDiscipline) => string,
): string {
  if (disciplines.length === 1) return displayName(disciplines[0]);
  return disciplines.map((d) => d.shortName ?? '').join(',');
}

/** The menu label of a link back to an earlier stage. */
export function previousStageLabel(stage: Pick<Stage, 'tournamentMode'>): string {
  return stageKind(stage) === 'poules' ? 'TOURNAMENT-MENU-BACK_TO_POULES' : 'TOURNAMENT-MENU-BACK_TO_QUALIFICATION';
}

/** The menu and notice labels of the link to the discipline's last stage. */
export function lastStageLabels(stage: Pick<Stage, 'tournamentMode'>): { menu: string; notice: string } {
  return stageKind(stage) === 'poules'
    ? { menu: 'TOURNAMENT-MENU-BACK_TO_POULES', notice: 'TOURNAMENT-SNACKBAR_BTN-START_TO_POULES' }
    : { menu: 'TOURNAMENT-MENU-BACK_TO_ELIMINATION', notice: 'TOURNAMENT-SNACKBAR_BTN-START_TO_ELIMINATION' };
}

/** The notice bar's content, the first that applies. */
export type StageNotice =
  | { kind: 'tournament-finished' }
  | { kind: 'discipline-finished' }
  | { kind: 'discipline-preview' }
  | { kind: 'tournament-preview' }
  | { kind: 'elimination-preview' }
  | { kind: 'read-only'; notice: string; resume: string }
  | null;

export interface NoticeFacts {
  tournamentFinished: boolean;
  disciplineFinished: boolean;
  stageState: string;
  stageCount: number;
  multiDiscipline: boolean;
  kind: StageKind;
  lastStage: Pick<Stage, 'tournamentMode'> | null;
  isLastStage: boolean;
}

export function stageNotice(f: NoticeFacts): StageNotice {
  if (f.tournamentFinished) return { kind: 'tournament-finished' };
  if (f.disciplineFinished) return { kind: 'discipline-finished' };
  if (f.stageState === 'ready' && f.stageCount === 1)
    return { kind: f.multiDiscipline ? 'discipline-preview' : 'tournament-preview' };
  if (f.stageState === 'ready' && f.stageCount > 1 && f.kind === 'elimination') return { kind: 'elimination-preview' };
  if (f.stageState === 'finished' && !f.isLastStage && f.lastStage) {
    return {
      kind: 'read-only',
      notice: lastStageLabels(f.lastStage).notice,
      resume:
        f.kind === 'poules' ? 'TOURNAMENT-SNACKBAR_BTN-RESUME_POULES' : 'TOURNAMENT-SNACKBAR_BTN-RESUME_QUALIFICATION',
    };
  }
  return null;
}
