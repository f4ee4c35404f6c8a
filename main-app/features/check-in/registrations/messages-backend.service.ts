import { HttpClient, HttpHeaders } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import type { Observable } from 'rxjs';

import { AppConfigService, BACKEND_MARKER_HEADER } from '../../../shell';
import { tournamentMessagePath } from '../../../storage';
import type { MessageToAll, MessageToEntry } from './messages';

/** The backend marker: the interceptor puts the user's token in its place. */
const withToken = () => ({ headers: new HttpHeaders({ [BACKEND_MARKER_HEADER]: 'true' }) });

/** Messages to participants through the online service, which delivers them. */
@Injectable({ providedIn: 'root' })
export class MessagesBackendService {
  private readonly http = inject(HttpClient);
  private readonly config = inject(AppConfigService);

  sendMessageToEntry(
    slug: string,
    tournamentId: string,
    stageId: string,
    entryIds: string[],
    title: string,
    message: string,
  ): Observable<unknown> {
    const body: MessageToEntry = { slug, tournamentId, stageId, entryIds, title, message };
    return this.http.post(this.url(tournamentId), body, withToken());
  }

  sendMessageToAll(
    slug: string,
    tournamentId: string,
    stageId: string,
    title: string,
    message: string,
  ): Observable<unknown> {
    const body: MessageToAll = { slug, tournamentId, stageId, title, message };
    return this.http.post(this.url(tournamentId), body, withToken());
  }

  private url(tournamentId: string): string {
    return this.config.getBackendUrl() + tournamentMessagePath(tournamentId);
  }
}
