import { HttpClient, HttpHeaders } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { type Observable } from 'rxjs';

import { AppConfigService, BACKEND_MARKER_HEADER } from '../../../shell';
import { apiTokenPath, webhookPath } from '../../../storage';

export interface ApiToken {
  _id: string;
  name: string;
  /** The first characters of the token, shown followed by "****". */
  prefix: string;
  /** The whole token: only in the answer to its creation. */
  token?: string;
}

export interface Webhook {
  _id: string;
  name: string;
  url: string;
  /** True while the webhook is switched off. */
  disabled?: boolean;
}

export interface WebhookCreation {
  name: string;
  url: string;
  /** Handed to the service with the webhook, never kept here. */
  authToken?: string;
}

/** The backend marker: the interceptor puts the user's token in its place. */
const withToken = () => ({ headers: new HttpHeaders({ [BACKEND_MARKER_HEADER]: 'true' }) });

/** The user's API tokens and webhooks in the online service. */
@Injectable({ providedIn: 'root' })
export class ApiBackendService {
  private readonly http = inject(HttpClient);
  private readonly config = inject(AppConfigService);

  private tokenUrl(userId: string, id?: string): string {
    return this.config.getBackendUrl() + apiTokenPath(this.config.getSport(), userId, id);
  }

  private hookUrl(userId: string, id?: string, action?: 'enable' | 'logs'): string {
    return this.config.getBackendUrl() + webhookPath(this.config.getSport(), userId, id, action);
  }

  listApiTokens(userId: string): Observable<ApiToken[]> {
    return this.http.get<ApiToken[]>(this.tokenUrl(userId), withToken());
  }

  createApiToken(userId: string, name: string): Observable<ApiToken> {
    return this.http.post<ApiToken>(this.tokenUrl(userId), { name }, withToken());
  }

  deleteToken(userId: string, tokenId: string): Observable<unknown> {
    return this.http.delete(this.tokenUrl(userId, tokenId), withToken());
  }

  listWebhooks(userId: string): Observable<Webhook[]> {
    return this.http.get<Webhook[]>(this.hookUrl(userId), withToken());
  }

  createWebhook(userId: string, webhook: WebhookCreation): Observable<unknown> {
    return this.http.post(this.hookUrl(userId), webhook, withToken());
  }

  deleteWebhook(userId: string, webhookId: string): Observable<unknown> {
    return this.http.delete(this.hookUrl(userId, webhookId), withToken());
  }

  enableWebhook(userId: string, webhookId: string): Observable<unknown> {
    return this.http.post(this.hookUrl(userId, webhookId, 'enable'), {}, withToken());
  }

  getLogs(userId: string, webhookId: string): Observable<string[]> {
    return this.http.get<string[]>(this.hookUrl(userId, webhookId, 'logs'), withToken());
  }
}
