// The identity module driven by the identity client library the app uses,
// with USER_PASSWORD_AUTH against the service as the pool's endpoint.
import { AuthenticationDetails, CognitoUser, CognitoUserAttribute, CognitoUserPool } from 'amazon-cognito-identity-js';
import { decodeJwt } from 'jose';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { CLIENT_ID, identityCall, signIn, startService } from './helpers.mjs';

let service;
beforeAll(async () => {
  service = await startService();
});
afterAll(() => service.close());
beforeEach(() => service.control('reset'));

class MemoryStore {
  items = new Map();
  setItem(k, v) {
    this.items.set(k, String(v));
  }
  getItem(k) {
    return this.items.get(k) ?? null;
  }
  removeItem(k) {
    this.items.delete(k);
  }
  clear() {
    this.items.clear();
  }
}

function pool() {
  return new CognitoUserPool({
    UserPoolId: 'eu-central-1_local',
    ClientId: CLIENT_ID,
    endpoint: `${service.url}/identity/`,
    Storage: new MemoryStore(),
  });
}

const user = (p, name) => {
  const u = new CognitoUser({ Username: name, Pool: p, Storage: p.storage });
  u.setAuthenticationFlowType('USER_PASSWORD_AUTH');
  return u;
};

const call = (fn) => new Promise((resolve, reject) => fn((err, result) => (err ? reject(err) : resolve(result))));

/** authenticateUser's callbacks as one promise: the session, or {newPasswordRequired}. */
function authenticate(u, name, password) {
  return new Promise((resolve, reject) =>
    u.authenticateUser(new AuthenticationDetails({ Username: name, Password: password }), {
      onSuccess: resolve,
      onFailure: reject,
      newPasswordRequired: (userAttributes, requiredAttributes) =>
        resolve({ newPasswordRequired: true, userAttributes, requiredAttributes }),
    }),
  );
}

describe('identity flows with the identity client library', () => {
  it('signs up, confirms with the e-mailed code and signs in with tokens carrying sub, email, groups', async () => {
    const p = pool();
    const attrs = [new CognitoUserAttribute({ Name: 'email', Value: 'ana@example.org' })];
    const signUp = await call((cb) => p.signUp('ana@example.org', 'secret-pass-1', attrs, null, cb));
    expect(signUp.userConfirmed).toBe(false);

    const u = user(p, 'ana@example.org');
    await expect(authenticate(u, 'ana@example.org', 'secret-pass-1')).rejects.toMatchObject({
      code: 'UserNotConfirmedException',
    });
    await expect(call((cb) => u.confirmRegistration('000000x', true, cb))).rejects.toMatchObject({
      code: 'CodeMismatchException',
    });
    const { signup } = await service.control('codes', { email: 'ana@example.org' });
    expect(signup).toMatch(/^\d{6}$/);
    await call((cb) => u.confirmRegistration(signup, true, cb));

    const session = await authenticate(u, 'ana@example.org', 'secret-pass-1');
    expect(session.isValid()).toBe(true);
    const id = decodeJwt(session.getIdToken().getJwtToken());
    const access = decodeJwt(session.getAccessToken().getJwtToken());
    expect(id).toMatchObject({ sub: signUp.userSub, email: 'ana@example.org', token_use: 'id' });
    expect(access).toMatchObject({ sub: signUp.userSub, token_use: 'access' });
    expect(id.exp - id.iat).toBe(3600);
    expect(id.origin_jti).toBeUndefined();

    // Confirming again names the status the app recognises.
    await expect(call((cb) => u.confirmRegistration(signup, true, cb))).rejects.toMatchObject({
      code: 'NotAuthorizedException',
      message: expect.stringContaining('Current status is CONFIRMED'),
    });
    const attributes = await call((cb) => u.getUserAttributes(cb));
    expect(Object.fromEntries(attributes.map((a) => [a.getName(), a.getValue()]))).toMatchObject({
      sub: signUp.userSub,
      email: 'ana@example.org',
    });
  });

  it('answers a wrong password and an unknown user with the service error names', async () => {
    await service.control('users', { email: 'bo@example.org', password: 'right-pass-1', groups: ['admin'] });
    const p = pool();
    await expect(authenticate(user(p, 'bo@example.org'), 'bo@example.org', 'wrong-pass-1')).rejects.toMatchObject({
      code: 'NotAuthorizedException',
      message: 'Incorrect username or password.',
    });
    await expect(authenticate(user(p, 'nobody@example.org'), 'nobody@example.org', 'x-pass-123')).rejects.toMatchObject(
      {
        code: 'UserNotFoundException',
      },
    );
    const session = await authenticate(user(p, 'bo@example.org'), 'bo@example.org', 'right-pass-1');
    expect(decodeJwt(session.getIdToken().getJwtToken())['cognito:groups']).toEqual(['admin']);
  });

  it('refuses a second account of one name and a short password', async () => {
    const p = pool();
    const attrs = [new CognitoUserAttribute({ Name: 'email', Value: 'cy@example.org' })];
    await expect(call((cb) => p.signUp('cy@example.org', 'short', attrs, null, cb))).rejects.toMatchObject({
      code: 'InvalidPasswordException',
    });
    await call((cb) => p.signUp('cy@example.org', 'long-enough-1', attrs, null, cb));
    await expect(call((cb) => p.signUp('cy@example.org', 'long-enough-1', attrs, null, cb))).rejects.toMatchObject({
      code: 'UsernameExistsException',
    });
  });

  it('renews an expired session with the refresh token', async () => {
    await service.control('users', { email: 'di@example.org', password: 'right-pass-1' });
    await service.control('token-lifetime', { seconds: 1 });
    const p = pool();
    const u = user(p, 'di@example.org');
    const first = await authenticate(u, 'di@example.org', 'right-pass-1');
    const renewed = await call((cb) => u.refreshSession(first.getRefreshToken(), cb));
    expect(renewed.getAccessToken().getJwtToken()).not.toBe(first.getAccessToken().getJwtToken());
    expect(renewed.getRefreshToken().getToken()).toBe(first.getRefreshToken().getToken());

    const bad = await identityCall(service.url, 'InitiateAuth', {
      AuthFlow: 'REFRESH_TOKEN_AUTH',
      ClientId: CLIENT_ID,
      AuthParameters: { REFRESH_TOKEN: 'not.a.token' },
    });
    expect(bad).toEqual({ status: 400, body: { __type: 'NotAuthorizedException', message: 'Invalid Refresh Token' } });
  });

  it('resets a forgotten password with the e-mailed code', async () => {
    await service.control('users', { email: 'ed@example.org', password: 'old-pass-12' });
    const p = pool();
    const u = user(p, 'ed@example.org');
    await new Promise((resolve, reject) => u.forgotPassword({ onSuccess: resolve, onFailure: reject }));
    const { reset } = await service.control('codes', { email: 'ed@example.org' });
    await expect(
      new Promise((resolve, reject) =>
        u.confirmPassword('999999', 'new-pass-12', { onSuccess: resolve, onFailure: reject }),
      ),
    ).rejects.toMatchObject({ code: 'CodeMismatchException' });
    await new Promise((resolve, reject) =>
      u.confirmPassword(reset, 'new-pass-12', { onSuccess: resolve, onFailure: reject }),
    );
    await expect(authenticate(user(p, 'ed@example.org'), 'ed@example.org', 'old-pass-12')).rejects.toMatchObject({
      code: 'NotAuthorizedException',
    });
    await authenticate(user(p, 'ed@example.org'), 'ed@example.org', 'new-pass-12');

    const unknown = user(p, 'nobody@example.org');
    await expect(
      new Promise((resolve, reject) => unknown.forgotPassword({ onSuccess: resolve, onFailure: reject })),
    ).rejects.toMatchObject({ code: 'UserNotFoundException' });
  });

  it('expires codes on the service clock', async () => {
    const p = pool();
    const attrs = [new CognitoUserAttribute({ Name: 'email', Value: 'fa@example.org' })];
    await call((cb) => p.signUp('fa@example.org', 'long-enough-1', attrs, null, cb));
    const { signup } = await service.control('codes', { email: 'fa@example.org' });
    await service.control('clock-offset', { ms: 25 * 3600 * 1000 });
    await expect(call((cb) => user(p, 'fa@example.org').confirmRegistration(signup, true, cb))).rejects.toMatchObject({
      code: 'ExpiredCodeException',
    });
  });

  it('changes the password of the signed-in user', async () => {
    await service.control('users', { email: 'gu@example.org', password: 'old-pass-12' });
    const p = pool();
    const u = user(p, 'gu@example.org');
    await authenticate(u, 'gu@example.org', 'old-pass-12');
    await expect(call((cb) => u.changePassword('not-the-old-1', 'new-pass-12', cb))).rejects.toMatchObject({
      code: 'NotAuthorizedException',
    });
    await call((cb) => u.changePassword('old-pass-12', 'new-pass-12', cb));
    await authenticate(user(p, 'gu@example.org'), 'gu@example.org', 'new-pass-12');
  });

  it('asks for a new password and signs in after it is given', async () => {
    await service.control('users', { email: 'ha@example.org', password: 'temp-pass-1', newPasswordRequired: true });
    const p = pool();
    const u = user(p, 'ha@example.org');
    const challenge = await authenticate(u, 'ha@example.org', 'temp-pass-1');
    expect(challenge).toMatchObject({ newPasswordRequired: true, requiredAttributes: [] });
    const session = await new Promise((resolve, reject) =>
      u.completeNewPasswordChallenge('final-pass-1', {}, { onSuccess: resolve, onFailure: reject }),
    );
    expect(session.isValid()).toBe(true);
    await authenticate(user(p, 'ha@example.org'), 'ha@example.org', 'final-pass-1');
  });

  it.each([
    ['an unknown operation', 'DeleteEverything', {}, 'UnknownOperationException'],
    ['a body that is not JSON', 'InitiateAuth', '{not json', 'SerializationException'],
    ['a missing user name', 'SignUp', { ClientId: CLIENT_ID, Password: 'long-enough-1' }, 'InvalidParameterException'],
    [
      'an unsupported flow',
      'InitiateAuth',
      { ClientId: CLIENT_ID, AuthFlow: 'USER_SRP_AUTH' },
      'InvalidParameterException',
    ],
    ['a bad access token', 'GetUser', { AccessToken: 'x.y.z' }, 'NotAuthorizedException'],
  ])('answers %s with a 400 named error', async (_what, op, body, type) => {
    const { status, body: answer } = await identityCall(service.url, op, body);
    expect(status).toBe(400);
    expect(answer.__type).toBe(type);
    expect(typeof answer.message).toBe('string');
  });

  it('answers the browser preflight for the app origin only', async () => {
    const preflight = (origin) =>
      fetch(`${service.url}/identity/`, {
        method: 'OPTIONS',
        headers: {
          Origin: origin,
          'Access-Control-Request-Method': 'POST',
          'Access-Control-Request-Headers': 'content-type,x-amz-target,x-amz-user-agent',
        },
      });
    const ok = await preflight('http://127.0.0.1:4300');
    expect(ok.headers.get('access-control-allow-origin')).toBe('http://127.0.0.1:4300');
    expect(ok.headers.get('access-control-allow-headers')).toContain('x-amz-target');
    expect((await preflight('https://elsewhere.example')).headers.get('access-control-allow-origin')).toBeNull();
    // An edition served under its loopback name (make run EDITION=petanque) signs in too.
    const edition = await preflight('http://petanque.localhost:4300');
    expect(edition.headers.get('access-control-allow-origin')).toBe('http://petanque.localhost:4300');
    for (const origin of ['http://petanque.localhost.example', 'http://evil.example/localhost', 'http://a.b.localhost'])
      expect((await preflight(origin)).headers.get('access-control-allow-origin'), origin).toBeNull();
    // The token in a sign-in answer is usable right away for the service's own requests.
    await service.control('users', { email: 'io@example.org', password: 'right-pass-1' });
    const tokens = await signIn(service.url, 'io@example.org', 'right-pass-1');
    expect(tokens.RefreshToken).toBeTruthy();
  });
});
