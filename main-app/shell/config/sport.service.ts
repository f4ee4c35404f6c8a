import { Injectable } from '@angular/core';

import { AppLogger } from '@zel/engine';
import { getDesktopConfig } from '../desktop/desktop';
import { DEPLOYMENT } from './deployment';

export const DEFAULT_CONFIGURATION_ID = 'table_soccer';

const log = () => AppLogger.get('SportService');

/**
 * The configuration id for a page: the desktop bridge's `sport` when it is a
 * non-empty string, else the host name's entry in the deployment's table, else
 * "table_soccer".
 */
export function resolveConfigurationId(
  bridgeSport: unknown,
  hostName: string,
  hostTable: Readonly<Record<string, string>>,
): string {
  if (typeof bridgeSport === 'string' && bridgeSport !== '') {
    log().debug('Found Sport from desktop shell:', bridgeSport);
    return bridgeSport;
  }
  log().debug('Loading sport for domain:', hostName);
  const hit = Object.prototype.hasOwnProperty.call(hostTable, hostName) ? hostTable[hostName] : undefined;
  const id = hit ?? DEFAULT_CONFIGURATION_ID;
  log().debug('Found Sport:', id);
  return id;
}

/** Which edition this page is. Stateless: every read asks again. */
@Injectable({ providedIn: 'root' })
export class SportService {
  get value(): string {
    const hostName = typeof location === 'undefined' ? '' : location.hostname;
    return resolveConfigurationId(getDesktopConfig()?.sport, hostName, DEPLOYMENT.hostConfigurations);
  }
}
