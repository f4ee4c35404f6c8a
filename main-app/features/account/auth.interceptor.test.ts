import { HttpClient, HttpHeaders, provideHttpClient, withInterceptorsFromDi } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { firstValueFrom } from 'rxjs';
import { describe, expect, it } from 'vitest';

import { provideAuthInterceptor } from './auth.interceptor';
import { AuthenticationService } from './authentication.service';

function setUp(token: () => Promise<string>, overriden = false) {
  TestBed.configureTestingModule({
    providers: [
      provideHttpClient(withInterceptorsFromDi()),
      provideHttpClientTesting(),
      provideAuthInterceptor(),
      {
        provide: AuthenticationService,
        useValue: { getAccessToken: token, userIdOverriden: signal(overriden), user: signal({ _id: 'acting-for' }) },
      },
    ],
  });
  return { http: TestBed.inject(HttpClient), backend: TestBed.inject(HttpTestingController) };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

describe('AuthInterceptor', () => {
  it.each([
    [false, null],
    [true, 'acting-for'],
  ])('marked request: bare token, override header while overriding (%s)', async (overriden, overrideHeader) => {
    const { http, backend } = setUp(async () => 'eyJ.token.sig', overriden);
    const answer = firstValueFrom(
      http.get('https://backend.test/changelog', { headers: new HttpHeaders({ auth: 'true', Accept: 'x' }) }),
    );
    await flush();
    const request = backend.expectOne('https://backend.test/changelog');
    expect(request.request.headers.has('auth')).toBe(false);
    expect(request.request.headers.get('Authorization')).toBe('eyJ.token.sig');
    expect(request.request.headers.get('x-zel-user-id-override')).toBe(overrideHeader);
    expect(request.request.headers.get('Accept')).toBe('x');
    request.flush({ ok: 1 });
    expect(await answer).toEqual({ ok: 1 });
  });

  it('passes requests without the marker unchanged', async () => {
    const { http, backend } = setUp(async () => 'never-used', true);
    const answer = firstValueFrom(http.get('https://other.test/x'));
    const request = backend.expectOne('https://other.test/x');
    expect(request.request.headers.keys()).toEqual([]);
    request.flush('x');
    expect(await answer).toBe('x');
  });

  it('fails a marked request without a token, unsent', async () => {
    const { http, backend } = setUp(async () => {
      throw new Error('Not logged in');
    });
    await expect(firstValueFrom(http.get('https://backend.test/x', { headers: { auth: 'true' } }))).rejects.toThrow(
      'Not logged in',
    );
    backend.expectNone('https://backend.test/x');
    backend.verify();
  });
});
