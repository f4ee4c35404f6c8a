import { inject } from '@angular/core';
import { Router, type CanActivateFn } from '@angular/router';

import { AuthenticationService } from '../../account';

/**
 * The expert settings open only for users with the flag `qvr`; anyone else who reaches the
 * address lands on the tournament's general settings. The stored session is read first, so a
 * reload on the page keeps a permitted user there.
 */
export const expertSettingsGuard: CanActivateFn = async (_route, state) => {
  const auth = inject(AuthenticationService);
  const router = inject(Router);
  await auth.initialize();
  if (auth.user()?.qvr === true) return true;
  const target = state.url.split(/[?#]/)[0].replace(/\/expert$/, '/info');
  return router.parseUrl(target);
};
