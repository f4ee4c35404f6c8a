import { HttpErrorResponse } from '@angular/common/http';
import { DestroyRef, Injectable, computed, inject, signal } from '@angular/core';
import {
  BehaviorSubject,
  EMPTY,
  catchError,
  distinctUntilChanged,
  firstValueFrom,
  map,
  of,
  switchMap,
  type Observable,
} from 'rxjs';

import { AppLogger } from '@zel/engine';

import { AuthenticationService } from '../authentication.service';
import { FeedbackService } from './feedback.service';
import {
  INITIAL_RESULT_PAGE_STATE,
  mergeResultPage,
  type ResultPage,
  type ResultPageState,
  type ResultPageThemeId,
} from './result-page';
import { ResultPageBackendService } from './result-page-backend.service';

/** A 404 answer: by the answer's `statusCode` or the response status. */
export function isNotFound(error: unknown): boolean {
  if (error instanceof HttpErrorResponse && error.status === 404) return true;
  const e = error as { statusCode?: unknown; status?: unknown; error?: { statusCode?: unknown } } | null;
  return e?.statusCode === 404 || e?.error?.statusCode === 404 || e?.status === 404;
}

type FetchOutcome = { page: ResultPage } | { missing: true } | { failed: unknown };

/** The signed-in user's result page: followed per user, created, renamed and given logos. */
@Injectable({ providedIn: 'root' })
export class ResultPageService {
  private readonly log = AppLogger.get('ResultPageService');
  private readonly auth = inject(AuthenticationService);
  private readonly backend = inject(ResultPageBackendService);
  private readonly feedback = inject(FeedbackService);

  private readonly subject = new BehaviorSubject<ResultPageState>(INITIAL_RESULT_PAGE_STATE);
  readonly state = signal<ResultPageState>(INITIAL_RESULT_PAGE_STATE);
  readonly state$: Observable<ResultPageState> = this.subject.asObservable();
  readonly id = computed(() => this.state()._id);
  readonly id$ = this.state$.pipe(
    map((s) => s._id),
    distinctUntilChanged(),
  );
  readonly slug = computed(() => this.state().slug);
  readonly slug$ = this.state$.pipe(
    map((s) => s.slug),
    distinctUntilChanged(),
  );
  readonly loaded = computed(() => this.state().loaded);

  /** The user whose page the state holds. */
  private userId: string | null = null;

  constructor() {
    const subscription = this.auth.user$
      .pipe(
        switchMap((user) => {
          if (!user) {
            this.userId = null;
            this.setState(INITIAL_RESULT_PAGE_STATE);
            return EMPTY;
          }
          // Another user starts from nothing: a 404 must not leave the previous user's page.
          if (user._id !== this.userId) this.setState(INITIAL_RESULT_PAGE_STATE);
          this.userId = user._id;
          return this.backend.fetchResultPageForUser(user._id).pipe(
            map((page): FetchOutcome => ({ page })),
            catchError((error: unknown) => of<FetchOutcome>(isNotFound(error) ? { missing: true } : { failed: error })),
          );
        }),
      )
      .subscribe((outcome) => {
        if ('page' in outcome) this.setState(mergeResultPage(this.state(), outcome.page));
        else if ('missing' in outcome) this.setState({ ...this.state(), loaded: true });
        else {
          this.log.debug('Fetching the result page failed', outcome.failed);
          this.setState({ ...this.state(), loaded: false });
        }
      });
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  create(slug: string, name: string): Promise<boolean> {
    return this.run('CREATE_RESULT_PAGE', (userId) => this.backend.createResultPage(userId, slug, name));
  }

  update(name: string): Promise<boolean> {
    return this.run('UPDATE_RESULT_PAGE', (userId) => this.backend.updateResultPage(userId, name));
  }

  uploadHeaderImage(file: File, themeId: ResultPageThemeId): Promise<boolean> {
    return this.run('UPLOAD_HEADER_IMAGE', (userId) => this.backend.uploadResultPageHeaderImage(userId, themeId, file));
  }

  deleteHeaderImage(themeId: ResultPageThemeId): Promise<boolean> {
    return this.run('DELETE_HEADER_IMAGE', (userId) => this.backend.deleteResultPageHeaderImage(userId, themeId));
  }

  /** False at once without a user; otherwise the request, its answer merged, and its toast. */
  private async run(operation: string, request: (userId: string) => Observable<ResultPage>): Promise<boolean> {
    const user = this.auth.user();
    if (!user) return false;
    let answer: ResultPage;
    try {
      answer = await firstValueFrom(request(user._id));
    } catch (error) {
      return this.feedback.failure(operation, error);
    }
    if (this.auth.user()?._id === user._id) this.setState(mergeResultPage(this.state(), answer));
    this.feedback.success(operation);
    return true;
  }

  private setState(state: ResultPageState): void {
    this.state.set(state);
    this.subject.next(state);
  }
}
