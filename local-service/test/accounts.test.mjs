// Accounts against a hostile user: guessed codes and passwords, user names that shadow
// another account's e-mail, sessions that outlive a password change, and pushes to a
// socket whose token has expired.
import { decodeJwt } from 'jose';
import { io as connect } from 'socket.io-client';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { CLIENT_ID, identityCall, signIn, startService } from './helpers.mjs';
import { chain, newTournamentId } from './rows.mjs';

let service;
beforeAll(async () => {
  service = await startService();
});
afterAll(() => service.close());
beforeEach(() => service.control('reset'));

const passwordSignIn = (username, password) =>
  identityCall(service.url, 'InitiateAuth', {
    AuthFlow: 'USER_PASSWORD_AUTH',
    ClientId: CLIENT_ID,
    AuthParameters: { USERNAME: username, PASSWORD: password },
  });
const refresh = (token) =>
  identityCall(service.url, 'InitiateAuth', {
    AuthFlow: 'REFRESH_TOKEN_AUTH',
    ClientId: CLIENT_ID,
    AuthParameters: { REFRESH_TOKEN: token },
  });
const errorOf = ({ status, body }) => (status === 200 ? 'ok' : `${body.__type}: ${body.message}`);
const later = (ms) => service.control('clock-offset', { ms });

const WRONG_PASSWORD = 'NotAuthorizedException: Incorrect username or password.';
const LOCKED = 'NotAuthorizedException: Password attempts exceeded';
const MISMATCH = 'CodeMismatchException: Invalid verification code provided, please try again.';
const DEAD_CODE = 'LimitExceededException: Attempt limit exceeded, please try after some time.';

describe('guessed passwords', () => {
  beforeEach(() => service.control('users', { username: 'ana', email: 'ana@example.org', password: 'right-pass-1' }));

  /** Five wrong passwords, then four more, each once its wait is over: the wait is then 16 s. Gives the clock offset. */
  async function failNineTimes() {
    const answers = [];
    for (let i = 0; i < 5; i++) answers.push(errorOf(await passwordSignIn('ana', `wrong-pass-${i}`)));
    expect(answers).toEqual(Array(5).fill(WRONG_PASSWORD));
    // The wait counts per account, whichever name signs in.
    expect(errorOf(await passwordSignIn('ana@example.org', 'right-pass-1'))).toBe(LOCKED);
    // Each further failure, once its wait is over, doubles the wait: 1, 2, 4, 8, then 16 s.
    let offset = 0;
    for (const wait of [1000, 2000, 4000, 8000]) {
      offset += wait;
      await later(offset);
      expect(errorOf(await passwordSignIn('ana', 'wrong-pass-x'))).toBe(WRONG_PASSWORD);
    }
    return offset;
  }

  it('answers five wrong passwords, then waits a growing time even for the right one; a success clears the count', async () => {
    const offset = await failNineTimes();
    await later(offset + 8000);
    expect(errorOf(await passwordSignIn('ana', 'right-pass-1'))).toBe(LOCKED);
    await later(offset + 16000);
    expect(errorOf(await passwordSignIn('ana', 'right-pass-1'))).toBe('ok');
    const again = [];
    for (let i = 0; i < 6; i++) again.push(errorOf(await passwordSignIn('ana', `wrong-pass-${i}`)));
    expect(again).toEqual([...Array(5).fill(WRONG_PASSWORD), LOCKED]);
  });

  it('counts parallel guesses: once a wait is over, one of them is tried and the others wait', async () => {
    const offset = await failNineTimes();
    await later(offset + 16000);
    const answers = await Promise.all(
      Array.from({ length: 30 }, (_, i) => passwordSignIn('ana', `wrong-pass-${i}`).then(errorOf)),
    );
    expect(answers.filter((a) => a === WRONG_PASSWORD)).toHaveLength(1);
    expect(answers.filter((a) => a === LOCKED)).toHaveLength(29);
  });

  it('counts wrong previous passwords of a password change', async () => {
    const { AccessToken } = await signIn(service.url, 'ana', 'right-pass-1');
    const change = (previous) =>
      identityCall(service.url, 'ChangePassword', {
        AccessToken,
        PreviousPassword: previous,
        ProposedPassword: 'next-pass-12',
      }).then(errorOf);
    const answers = [];
    for (let i = 0; i < 5; i++) answers.push(await change(`wrong-pass-${i}`));
    answers.push(await change('right-pass-1'));
    expect(answers).toEqual([...Array(5).fill(WRONG_PASSWORD), LOCKED]);
  });
});

describe('guessed codes', () => {
  // purpose, how the account is made, how a new code is asked for, how a code is used.
  const flows = [
    [
      'reset',
      () => service.control('users', { username: 'bo', email: 'bo@example.org', password: 'right-pass-1' }),
      () => identityCall(service.url, 'ForgotPassword', { ClientId: CLIENT_ID, Username: 'bo' }),
      (code) =>
        identityCall(service.url, 'ConfirmForgotPassword', {
          ClientId: CLIENT_ID,
          Username: 'bo',
          ConfirmationCode: code,
          Password: 'taken-over-1',
        }),
    ],
    [
      'signup',
      () =>
        identityCall(service.url, 'SignUp', {
          ClientId: CLIENT_ID,
          Username: 'bo',
          Password: 'right-pass-1',
          UserAttributes: [{ Name: 'email', Value: 'bo@example.org' }],
        }),
      () => identityCall(service.url, 'ResendConfirmationCode', { ClientId: CLIENT_ID, Username: 'bo' }),
      (code) =>
        identityCall(service.url, 'ConfirmSignUp', { ClientId: CLIENT_ID, Username: 'bo', ConfirmationCode: code }),
    ],
  ];

  it.each(flows)('a %s code is dead after five wrong tries; a new code works', async (purpose, make, ask, use) => {
    await make();
    if (purpose === 'reset') await ask();
    const { [purpose]: code } = await service.control('codes', { email: 'bo@example.org' });
    const wrong = String((Number(code) + 1) % 1_000_000).padStart(6, '0');
    const answers = [];
    for (let i = 0; i < 5; i++) answers.push(errorOf(await use(wrong)));
    answers.push(errorOf(await use(code)));
    expect(answers).toEqual([...Array(5).fill(MISMATCH), DEAD_CODE]);
    expect(errorOf(await ask())).toBe('ok');
    const { [purpose]: fresh } = await service.control('codes', { email: 'bo@example.org' });
    expect(errorOf(await use(fresh))).toBe('ok');
  });

  it.each(flows)('sends at most ten %s codes an hour to one account', async (purpose, make, ask) => {
    await make();
    const answers = [];
    for (let i = purpose === 'signup' ? 1 : 0; i < 11; i++) answers.push(errorOf(await ask()));
    expect(answers.at(-1)).toBe(DEAD_CODE);
    expect(answers.slice(0, -1).every((a) => a === 'ok')).toBe(true);
    await later(3600 * 1000 + 1);
    expect(errorOf(await ask())).toBe('ok');
  });
});

describe("another account's e-mail address", () => {
  beforeEach(() =>
    service.control('users', { username: 'frank', email: 'frank@example.org', password: 'frank-pass-1' }),
  );

  const signUp = (username, email) =>
    identityCall(service.url, 'SignUp', {
      ClientId: CLIENT_ID,
      Username: username,
      Password: 'newcomer-pass-1',
      UserAttributes: [{ Name: 'email', Value: email }],
    }).then(errorOf);

  it.each([
    ['frank@example.org', 'eve@example.org', 'InvalidParameterException'],
    [' Frank@Example.org ', 'eve@example.org', 'InvalidParameterException'],
    ['frank@example.org', 'frank@example.org', 'UsernameExistsException'],
    ['someone@example.org', 'eve@example.org', 'InvalidParameterException'],
  ])('refuses the user name %j with the e-mail %s', async (username, email, type) => {
    expect(await signUp(username, email)).toMatch(new RegExp(`^${type}: `));
    expect(errorOf(await passwordSignIn('frank@example.org', 'frank-pass-1'))).toBe('ok');
  });

  it.each([
    ['eve', 'eve@example.org'],
    ['eve@example.org', 'eve@example.org'],
    ['Eve@example.org', 'eve@Example.org'],
  ])('accepts the user name %j with the e-mail %s', async (username, email) => {
    expect(await signUp(username, email)).toBe('ok');
  });

  it('finds an address as an e-mail alias before a user name that reads the same', async () => {
    // An account from before the names were checked, named like Frank's address.
    await service.control('users', {
      username: 'frank@example.org',
      email: 'eve@example.org',
      password: 'eve-pass-12',
    });
    const tokens = await signIn(service.url, 'frank@example.org', 'frank-pass-1');
    expect(decodeJwt(tokens.IdToken)['cognito:username']).toBe('frank');
    expect(
      errorOf(
        await identityCall(service.url, 'ForgotPassword', { ClientId: CLIENT_ID, Username: 'frank@example.org' }),
      ),
    ).toBe('ok');
    expect((await service.control('codes', { email: 'frank@example.org' })).reset).toMatch(/^\d{6}$/);
    expect((await service.control('codes', { email: 'eve@example.org' })).reset).toBeUndefined();
  });
});

describe('sessions after a password change', () => {
  beforeEach(() => service.control('users', { username: 'cy', email: 'cy@example.org', password: 'first-pass-1' }));

  it("a change keeps the changing session's renewal and ends the others'; a reset ends them all", async () => {
    const here = await signIn(service.url, 'cy', 'first-pass-1');
    const elsewhere = await signIn(service.url, 'cy', 'first-pass-1');
    const changed = await identityCall(service.url, 'ChangePassword', {
      AccessToken: here.AccessToken,
      PreviousPassword: 'first-pass-1',
      ProposedPassword: 'second-pass-1',
    });
    expect(errorOf(changed)).toBe('ok');
    expect(errorOf(await refresh(here.RefreshToken))).toBe('ok');
    expect(errorOf(await refresh(elsewhere.RefreshToken))).toBe(
      'NotAuthorizedException: Refresh Token has been revoked',
    );
    // A sign-in right after the change renews as usual.
    const after = await signIn(service.url, 'cy', 'second-pass-1');
    expect(errorOf(await refresh(after.RefreshToken))).toBe('ok');

    await identityCall(service.url, 'ForgotPassword', { ClientId: CLIENT_ID, Username: 'cy' });
    const { reset } = await service.control('codes', { email: 'cy@example.org' });
    const confirmed = await identityCall(service.url, 'ConfirmForgotPassword', {
      ClientId: CLIENT_ID,
      Username: 'cy',
      ConfirmationCode: reset,
      Password: 'third-pass-12',
    });
    expect(errorOf(confirmed)).toBe('ok');
    for (const tokens of [here, after])
      expect(errorOf(await refresh(tokens.RefreshToken))).toBe(
        'NotAuthorizedException: Refresh Token has been revoked',
      );
    const fresh = await signIn(service.url, 'cy', 'third-pass-12');
    expect(errorOf(await refresh(fresh.RefreshToken))).toBe('ok');
  });
});

describe('pushes to a socket whose token expired', () => {
  it('sends nothing to it and drops it; a socket with a valid token gets the push', async () => {
    const { sub } = await service.control('users', { email: 'di@example.org', password: 'di-pass-123' });
    const stale = await signIn(service.url, 'di@example.org', 'di-pass-123');
    const open = (token, machineId) =>
      new Promise((resolve, reject) => {
        const socket = connect(`${service.url}/sync`, {
          auth: { token, machineId },
          query: { sport: 'table_soccer', machineId },
          transports: ['websocket'],
          reconnection: false,
        });
        socket.once('connect', () => resolve(socket));
        socket.once('connect_error', reject);
      });
    const thief = await open(stale.AccessToken, 'machine-thief');
    const received = [];
    thief.on('tournament-transaction-update', (m) => received.push(m));
    const dropped = new Promise((resolve) => thief.once('disconnect', resolve));

    await later(3600 * 1000 + 1000);
    const current = await signIn(service.url, 'di@example.org', 'di-pass-123');
    const owner = await open(current.AccessToken, 'machine-owner');
    const ownerGot = new Promise((resolve) => owner.once('tournament-transaction-update', resolve));
    const t = newTournamentId();
    const res = await fetch(`${service.url}/table_soccer/tournaments/sync/tournament/${t}/missing`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: current.AccessToken },
      body: JSON.stringify({ machineId: 'machine-sender', transactions: chain(t, 2, sub) }),
    });
    expect(res.status).toBe(200);
    expect((await ownerGot).tournamentId).toBe(t);
    await dropped;
    expect(received).toEqual([]);
    owner.close();
    thief.close();
  });
});
