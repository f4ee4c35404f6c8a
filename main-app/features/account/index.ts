// The account feature's public face: the signed-in user, the session and its sign-in flows,
// the identity services and the interceptor that signs requests to the online service.
export * from './user-account';
export * from './cognito-error-key';
export * from './cognito.service';
export * from './cognito-user-login.service';
export * from './cognito-user-registration.service';
export * from './authentication.service';
export * from './auth.interceptor';
