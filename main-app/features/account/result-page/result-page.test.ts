import { HttpErrorResponse, provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { provideZonelessChangeDetection, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { FormControl } from '@angular/forms';
import { BehaviorSubject, Subject, firstValueFrom, of, throwError, type Observable } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppConfigService, BACKEND_MARKER_HEADER } from '../../../shell';
import { SnackBarService } from '../../../ui-kit';
import { AuthenticationService } from '../authentication.service';
import type { UserAccount } from '../user-account';
import { FeedbackService } from './feedback.service';
import { INITIAL_RESULT_PAGE_STATE, type ResultPage } from './result-page';
import { ResultPageBackendService } from './result-page-backend.service';
import { ResultPageService } from './result-page.service';
import { droppedSlugCharacters, slugExistsValidator, slugValidator } from './slug-rules';

const BACKEND = 'https://api.example.org';
const user = (id: string): UserAccount => ({
  _id: id,
  username: id,
  email: `${id}@x`,
  groups: [],
  ravk: false,
  admin: false,
  qvr: false,
  playerDatabases: [],
});
const page = (userId: string, slug: string): ResultPage => ({
  _id: `page-${userId}`,
  slug,
  userId,
  name: slug,
  themes: {},
});
const notFound = () => new HttpErrorResponse({ status: 404, error: { statusCode: 404 } });

function setUp() {
  const user$ = new BehaviorSubject<UserAccount | null>(null);
  const current = signal<UserAccount | null>(null);
  user$.subscribe((u) => current.set(u));
  const fetches = new Map<string, Subject<ResultPage>>();
  const backend = {
    fetchResultPageForUser: vi.fn((id: string): Observable<ResultPage> => {
      const answer = new Subject<ResultPage>();
      fetches.set(id, answer);
      return answer;
    }),
    createResultPage: vi.fn((id: string, slug: string) => of(page(id, slug))),
    updateResultPage: vi.fn(),
    uploadResultPageHeaderImage: vi.fn(),
    deleteResultPageHeaderImage: vi.fn(),
  };
  const snackBar = { toast: vi.fn(), errToast: vi.fn() };
  TestBed.configureTestingModule({
    providers: [
      provideZonelessChangeDetection(),
      { provide: AuthenticationService, useValue: { user$, user: current } },
      { provide: ResultPageBackendService, useValue: backend },
      { provide: SnackBarService, useValue: snackBar },
    ],
  });
  const service = TestBed.inject(ResultPageService);
  /** Signs `id` in (or out with null) and answers its fetch with `answer` (a page or an error). */
  const answerFor = (id: string, answer: ResultPage | unknown) => {
    const pending = fetches.get(id)!;
    if (answer && typeof answer === 'object' && '_id' in answer) pending.next(answer as ResultPage);
    else pending.error(answer);
  };
  return { service, user$, backend, snackBar, answerFor };
}

describe('ResultPageService', () => {
  it('loads the page of the signed-in user and returns to the initial state on sign-out', () => {
    const { service, user$, answerFor } = setUp();
    user$.next(user('U1'));
    expect(service.state()).toEqual(INITIAL_RESULT_PAGE_STATE);
    answerFor('U1', page('U1', 'club'));
    expect(service.state()).toMatchObject({ loaded: true, _id: 'page-U1', slug: 'club', userId: 'U1' });
    expect(service.slug()).toBe('club');
    user$.next(null);
    expect(service.state()).toEqual(INITIAL_RESULT_PAGE_STATE);
  });

  it.each([
    ['a 404 status', notFound(), { loaded: true, _id: '' }],
    ['a statusCode 404 in the answer', { statusCode: 404, message: 'none' }, { loaded: true, _id: '' }],
    ['a 500 status', new HttpErrorResponse({ status: 500 }), { loaded: false, _id: '' }],
  ])('answers %s for a user without a page', (_what, error, expected) => {
    const { service, user$, answerFor } = setUp();
    user$.next(user('U1'));
    answerFor('U1', error);
    expect(service.state()).toMatchObject(expected);
  });

  it("starts from nothing for another user: a 404 keeps none of the last user's page; a refresh keeps it", () => {
    const { service, user$, answerFor } = setUp();
    user$.next(user('U1'));
    answerFor('U1', page('U1', 'club'));
    user$.next(user('U1'));
    answerFor('U1', notFound());
    expect(service.state()).toMatchObject({ loaded: true, slug: 'club' });
    user$.next(user('U2'));
    answerFor('U2', notFound());
    expect(service.state()).toEqual({ ...INITIAL_RESULT_PAGE_STATE, loaded: true });
  });

  it('a newer user cancels the fetch of an older one', () => {
    const { service, user$, answerFor } = setUp();
    user$.next(user('U1'));
    user$.next(user('U2'));
    answerFor('U1', page('U1', 'old'));
    answerFor('U2', page('U2', 'new'));
    expect(service.slug()).toBe('new');
  });

  it('create answers false at once without a user, else merges the answer with its toast', async () => {
    const { service, user$, backend, snackBar, answerFor } = setUp();
    expect(await service.create('club', 'Club')).toBe(false);
    expect(backend.createResultPage).not.toHaveBeenCalled();
    user$.next(user('U1'));
    answerFor('U1', notFound());
    expect(await service.create('club', 'Club')).toBe(true);
    expect(backend.createResultPage).toHaveBeenCalledWith('U1', 'club', 'Club');
    expect(service.state()).toMatchObject({ loaded: true, _id: 'page-U1', slug: 'club' });
    expect(snackBar.toast).toHaveBeenCalledWith('MESSAGE-CREATE_RESULT_PAGE_SUCCESS');
  });

  it('a failed operation shows its error toast and passes the failure on', async () => {
    const { service, user$, backend, snackBar, answerFor } = setUp();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    user$.next(user('U1'));
    answerFor('U1', page('U1', 'club'));
    const failure = new HttpErrorResponse({ status: 500, error: { message: 'disk full' } });
    backend.updateResultPage.mockReturnValue(throwError(() => failure));
    await expect(service.update('New')).rejects.toBe(failure);
    expect(snackBar.errToast).toHaveBeenCalledWith('MESSAGE-UPDATE_RESULT_PAGE_ERROR');
    expect(error).toHaveBeenCalledWith('UPDATE_RESULT_PAGE_ERROR', 'disk full');
    expect(service.state().name).toBe('club');
    error.mockRestore();
  });
});

describe('ResultPageBackendService requests', () => {
  let http: HttpTestingController;
  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [
        provideZonelessChangeDetection(),
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: AppConfigService, useValue: { getBackendUrl: () => BACKEND, getSport: () => 'table_soccer' } },
      ],
    });
    http = TestBed.inject(HttpTestingController);
  });
  afterEach(() => http.verify());

  const file = new File(['x'], 'logo.png', { type: 'image/png' });
  it.each([
    [
      'checkSlug',
      (b: ResultPageBackendService) => b.checkSlug('club_night!'),
      'GET',
      '/table_soccer/result/page/club_night!/exists',
      false,
    ],
    [
      'createResultPage',
      (b: ResultPageBackendService) => b.createResultPage('U1', 's', 'n'),
      'POST',
      '/table_soccer/user/U1/result/page',
      true,
    ],
    [
      'fetchResultPageForUser',
      (b: ResultPageBackendService) => b.fetchResultPageForUser('U1'),
      'GET',
      '/table_soccer/user/U1/result/page',
      true,
    ],
    [
      'updateResultPage',
      (b: ResultPageBackendService) => b.updateResultPage('U1', 'n'),
      'PUT',
      '/table_soccer/user/U1/result/page',
      true,
    ],
    [
      'uploadResultPageHeaderImage',
      (b: ResultPageBackendService) => b.uploadResultPageHeaderImage('U1', 'dark', file),
      'POST',
      '/table_soccer/user/U1/result/page/theme/dark/image',
      true,
    ],
    [
      'deleteResultPageHeaderImage',
      (b: ResultPageBackendService) => b.deleteResultPageHeaderImage('U1', 'light'),
      'DELETE',
      '/table_soccer/user/U1/result/page/theme/light/image',
      true,
    ],
    [
      'a slug with "/" as one segment',
      (b: ResultPageBackendService) => b.checkSlug('a/b'),
      'GET',
      '/table_soccer/result/page/a%2Fb/exists',
      false,
    ],
  ])('%s', (_name, run, method, path, marked) => {
    const answer: Observable<unknown> = run(TestBed.inject(ResultPageBackendService));
    void firstValueFrom(answer).catch(() => {});
    const request = http.expectOne(BACKEND + path);
    expect(request.request.method).toBe(method);
    expect(request.request.headers.has(BACKEND_MARKER_HEADER)).toBe(marked);
    request.flush({ exists: false });
  });
});

describe('address name rules', () => {
  it.each([
    ['Hello World!', null, []],
    ['Café', null, ['é']],
    ['a#b%c#', null, ['#', '%']],
    ['ab', { requiredLength: 3, actualLength: 2 }, []],
    ['...', { requiredLength: 3, actualLength: 0 }, ['.']],
  ])('%j', (text, minlength, dropped) => {
    const errors = slugValidator(new FormControl(text)) ?? {};
    expect(errors['minlength'] ?? null).toEqual(minlength);
    expect(droppedSlugCharacters(text)).toEqual(dropped);
    expect(errors['slugInvalidCharacters'] ?? null).toEqual(dropped.length ? { chars: dropped.join(' ') } : null);
  });

  it.each([[''], ['   ']])('%j is required', (text) => {
    expect(slugValidator(new FormControl(text))).toEqual({ required: true });
  });

  describe('taken names', () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it.each([
      ['taken', of(true), { slugAlreadyExists: true }],
      ['free', of(false), null],
      ['failing', throwError(() => new Error('offline')), null],
    ])('asks 200 ms after typing: a %s name', async (_what, answer, expected) => {
      const check = vi.fn(() => answer);
      let result: unknown = 'pending';
      const validation = slugExistsValidator(check)(new FormControl('Club Night!')) as Observable<unknown>;
      validation.subscribe((r) => (result = r));
      await vi.advanceTimersByTimeAsync(199);
      expect(check).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(1);
      expect(check).toHaveBeenCalledWith('club_night!');
      expect(result).toEqual(expected);
    });
  });
});

describe('FeedbackService', () => {
  it.each([
    ['an answer message', { error: { message: 'taken' }, message: 'Http failure' }, 'taken'],
    ['an error message', new Error('offline'), 'offline'],
  ])('logs %s and rethrows', (_what, failure, message) => {
    const snackBar = { toast: vi.fn(), errToast: vi.fn() };
    TestBed.configureTestingModule({ providers: [{ provide: SnackBarService, useValue: snackBar }] });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => TestBed.inject(FeedbackService).failure('CREATE_RESULT_PAGE', failure)).toThrow();
    expect(error).toHaveBeenCalledWith('CREATE_RESULT_PAGE_ERROR', message);
    expect(snackBar.errToast).toHaveBeenCalledWith('MESSAGE-CREATE_RESULT_PAGE_ERROR');
    error.mockRestore();
  });
});
