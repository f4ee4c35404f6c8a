import { HttpClient, HttpHeaders } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { map, type Observable } from 'rxjs';

import { AppConfigService, BACKEND_MARKER_HEADER } from '../../../shell/providers';
import { resultPageImagePath, resultPagePath, resultPageSlugExistsPath } from '../../../storage';
import type { ResultPage, ResultPageThemeId } from './result-page';

/** The backend marker: the interceptor puts the user's token in its place. */
const withToken = () => ({ headers: new HttpHeaders({ [BACKEND_MARKER_HEADER]: 'true' }) });

/** The online service's requests of the result page. */
@Injectable({ providedIn: 'root' })
export class ResultPageBackendService {
  private readonly http = inject(HttpClient);
  private readonly config = inject(AppConfigService);

  private url(path: string): string {
    return this.config.getBackendUrl() + path;
  }

  private page(userId: string): string {
    return this.url(resultPagePath(this.config.getSport(), userId));
  }

  /** Whether the address name is taken (no token). */
  checkSlug(slug: string): Observable<boolean> {
    return this.http
      .get<{ exists?: unknown }>(this.url(resultPageSlugExistsPath(this.config.getSport(), slug)))
      .pipe(map((answer) => answer?.exists === true));
  }

  createResultPage(userId: string, slug: string, name: string): Observable<ResultPage> {
    return this.http.post<ResultPage>(this.page(userId), { slug, name }, withToken());
  }

  /** The user's page; status 404 when the user has none. */
  fetchResultPageForUser(userId: string): Observable<ResultPage> {
    return this.http.get<ResultPage>(this.page(userId), withToken());
  }

  updateResultPage(userId: string, name: string): Observable<ResultPage> {
    return this.http.put<ResultPage>(this.page(userId), { name }, withToken());
  }

  uploadResultPageHeaderImage(userId: string, themeId: ResultPageThemeId, file: File): Observable<ResultPage> {
    const body = new FormData();
    body.append('file', file, file.name);
    return this.http.post<ResultPage>(this.imageUrl(userId, themeId), body, withToken());
  }

  deleteResultPageHeaderImage(userId: string, themeId: ResultPageThemeId): Observable<ResultPage> {
    return this.http.delete<ResultPage>(this.imageUrl(userId, themeId), withToken());
  }

  private imageUrl(userId: string, themeId: ResultPageThemeId): string {
    return this.url(resultPageImagePath(this.config.getSport(), userId, themeId));
  }
}
