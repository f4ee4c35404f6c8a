import type { Routes } from '@angular/router';

import { LoginPageComponent } from './login-page.component';

/** The routes of the lazily loaded sign-in page. */
export const LOGIN_ROUTES: Routes = [{ path: '', component: LoginPageComponent }];
