import { Injectable } from '@angular/core';

import { AppLogger } from '@zel/engine';

import { WizzardRegistry } from '../../../storage';
import { RAVK_CHALLENGER } from './ravk-challenger';
import type { BeforeEliminationHookFn, BeforePreliminaryHookFn, WizzardDefinition } from './wizzard.model';

/** The registry of series wizards; the application binds it as storage's `WizzardRegistry`. */
@Injectable({ providedIn: 'root' })
export class WizzardService extends WizzardRegistry {
  private readonly logger = AppLogger.get('WizzardService');
  private readonly wizzards = new Map<string, WizzardDefinition>([[RAVK_CHALLENGER.name, RAVK_CHALLENGER]]);

  getWizzard(name: string | undefined | null): WizzardDefinition | undefined {
    if (!name) return undefined;
    const wizzard = this.wizzards.get(name);
    if (!wizzard) this.logger.warn('Wizzard ' + name + ' not found');
    return wizzard;
  }

  getSettingsUrl(name: string | undefined | null): string | undefined {
    return this.getWizzard(name)?.settingsUrl;
  }

  getBeforePreliminaryHook(name: string | undefined | null): BeforePreliminaryHookFn | undefined {
    return this.getWizzard(name)?.beforePreliminaryHook;
  }

  getBeforeEliminationHook(name: string | undefined | null): BeforeEliminationHookFn | undefined {
    return this.getWizzard(name)?.beforeEliminationHook;
  }
}
