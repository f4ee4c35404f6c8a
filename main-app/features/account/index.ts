// The account feature's public face: the signed-in user, the session and its sign-in flows,
// the identity services and the interceptor that signs requests to the online service.
export * from './user-account';
export * from './cognito-error-key';
export * from './cognito.service';
export * from './cognito-user-login.service';
export * from './cognito-user-registration.service';
export * from './authentication.service';
export * from './auth.interceptor';
export { LoginFormComponent } from './login/login-form.component';
export { LoginModalComponent, DialogLoginModalOpener } from './login/login-modal.component';
export { usernameValidator, passwordRepeatValidator } from './login/login-form-rules';
/** The routes of the sign-in page, loaded on first use. */
export const loadLoginRoutes = () => import('./login/login.routes').then((m) => m.LOGIN_ROUTES);
export { AccountSettingsPort, type AccountTheme } from './pages/account-settings.port';
/** The account pages below `/account`, loaded on first use. */
export const loadAccountRoutes = () => import('./pages/account.routes').then((m) => m.ACCOUNT_ROUTES);
export * from './result-page';
export * from './api';
