import {
  HTTP_INTERCEPTORS,
  type HttpEvent,
  type HttpHandler,
  type HttpInterceptor,
  type HttpRequest,
} from '@angular/common/http';
import { Injectable, inject, type Provider } from '@angular/core';
import { from, switchMap, type Observable } from 'rxjs';

import { BACKEND_MARKER_HEADER } from '../../shell/providers';
import { AuthenticationService } from './authentication.service';

export { BACKEND_MARKER_HEADER };
export const USER_ID_OVERRIDE_HEADER = 'x-zel-user-id-override';

/**
 * Puts the bare access token on every request that carries the backend marker, and the
 * override id while an administrator acts for another user. Without a token the request
 * fails with that error and is not sent.
 */
@Injectable()
export class AuthInterceptor implements HttpInterceptor {
  private readonly auth = inject(AuthenticationService);

  intercept(request: HttpRequest<unknown>, next: HttpHandler): Observable<HttpEvent<unknown>> {
    if (!request.headers.has(BACKEND_MARKER_HEADER)) return next.handle(request);
    return from(this.auth.getAccessToken()).pipe(
      switchMap((token) => {
        let headers = request.headers.delete(BACKEND_MARKER_HEADER).set('Authorization', token);
        const user = this.auth.user();
        if (this.auth.userIdOverriden() && user) headers = headers.set(USER_ID_OVERRIDE_HEADER, user._id);
        return next.handle(request.clone({ headers }));
      }),
    );
  }
}

/** Registers the interceptor with an HTTP client set up `withInterceptorsFromDi()`. */
export function provideAuthInterceptor(): Provider {
  return { provide: HTTP_INTERCEPTORS, useClass: AuthInterceptor, multi: true };
}
