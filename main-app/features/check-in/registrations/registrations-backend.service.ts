import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { map, type Observable } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { AppConfigService } from '../../../shell';
import { checkedInRegistrationsPath } from '../../../storage';
import { registrationGroups, type RegistrationGroup } from './registrations';

/** The checked-in participants of a tournament in the customer's registration service. */
@Injectable({ providedIn: 'root' })
export class RegistrationsBackendService {
  private readonly log = AppLogger.get('RegistrationsBackendService');
  private readonly http = inject(HttpClient);
  private readonly config = inject(AppConfigService);

  /** No backend marker: the registration service takes no token of ours. */
  getRegistrations(tournamentId: string): Observable<RegistrationGroup[]> {
    const base = this.config.getRegistrationApiUrl() ?? '';
    const debug = this.config.isDevMode() ? '?debug=true' : '';
    return this.http
      .get<unknown>(base + checkedInRegistrationsPath(tournamentId) + debug)
      .pipe(map((answer) => registrationGroups(answer, (text) => this.log.warn(text))));
  }
}
