// The account feature's public face: the signed-in user, the session and its sign-in flows,
// the identity services and the interceptor that signs requests to the online service (all of
// them also in the start-up face, providers.ts), the sign-in form and dialog, the result page and
// the API pieces.
export * from './providers';
export { LoginFormComponent } from './login/login-form.component';
export { LoginModalComponent } from './login/login-modal.component';
export { usernameValidator, passwordRepeatValidator } from './login/login-form-rules';
export * from './result-page';
export * from './api';
