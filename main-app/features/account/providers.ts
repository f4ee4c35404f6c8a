// The account feature's face for the composition root's start-up: the session with its identity
// services, the interceptor, the ports the root binds, the result page's service and the page
// loaders. No page, form or dialog comes through here: what the root imports at start is in the
// first download, and the pages are reached through the loaders.
export * from './user-account';
export * from './cognito-error-key';
export * from './cognito.service';
export * from './cognito-user-login.service';
export * from './cognito-user-registration.service';
export * from './authentication.service';
export * from './auth.interceptor';
export { DialogLoginModalOpener } from './login/login-modal-opener';
export { AccountSettingsPort, type AccountTheme } from './pages/account-settings.port';
export { ResultPageService } from './result-page/result-page.service';
/** The routes of the sign-in page, loaded on first use. */
export const loadLoginRoutes = () => import('./login/login.routes').then((m) => m.LOGIN_ROUTES);
/** The account pages below `/account`, loaded on first use. */
export const loadAccountRoutes = () => import('./pages/account.routes').then((m) => m.ACCOUNT_ROUTES);
