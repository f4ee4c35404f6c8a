import { Injectable, type Type } from '@angular/core';

import type { TournamentReader } from '@zel/engine';

import type { EliminationTreesConfig } from './create-elimination/elimination-forms';

export type BeforeEliminationHook = (
  reader: TournamentReader,
  discipline: { _id: string },
  stageId: string,
) => EliminationTreesConfig;

/**
 * What the stage preparation pages take from the tournament setup: the series wizards' hook
 * before a knock-out stage and the match settings summary (a component with the inputs
 * `form` and `dialogTitle`). The discipline page binds both; unbound there is no wizard and
 * no summary.
 */
@Injectable({ providedIn: 'root', useFactory: () => new NoStageSetup() })
export abstract class StageSetupPort {
  abstract getBeforeEliminationHook(name: string | undefined | null): BeforeEliminationHook | undefined;
  abstract readonly matchSettingsSummary: Type<unknown> | null;
}

class NoStageSetup extends StageSetupPort {
  readonly matchSettingsSummary = null;
  getBeforeEliminationHook(): undefined {
    return undefined;
  }
}
