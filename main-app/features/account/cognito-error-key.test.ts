import { TestBed } from '@angular/core/testing';
import { describe, expect, it } from 'vitest';

import { AppConfigService } from '../../shell/providers';
import { LOCAL_STORAGE } from '../../storage';
import { cognitoErrorKey } from './cognito-error-key';
import { CognitoService, groupsOfIdToken } from './cognito.service';
import { fakeJwt, identityError } from './testing/fakes';
import { parseStoredUser } from './user-account';

describe('cognitoErrorKey', () => {
  it.each([
    ['NotAuthorizedException', 'User is disabled.', 'ACCOUNT-COGNITO_ERROR-USER_DISABLED'],
    ['NotAuthorizedException', 'Password attempts exceeded', 'ACCOUNT-COGNITO_ERROR-TOO_MANY_ATTEMPTS'],
    ['NotAuthorizedException', 'Incorrect username or password.', 'ACCOUNT-COGNITO_ERROR-WRONG_CREDENTIALS'],
    [
      'NotAuthorizedException',
      'User cannot be confirmed. Current status is CONFIRMED',
      'ACCOUNT-COGNITO_ERROR-ALREADY_CONFIRMED',
    ],
    // Table order: "disabled" is tried before the credentials row.
    [
      'NotAuthorizedException',
      'Incorrect username or password (account disabled)',
      'ACCOUNT-COGNITO_ERROR-USER_DISABLED',
    ],
    ['NotAuthorizedException', 'Refresh Token has expired', undefined],
    ['UserNotFoundException', 'User does not exist.', 'ACCOUNT-COGNITO_ERROR-WRONG_CREDENTIALS'],
    ['UsernameExistsException', '', 'ACCOUNT-COGNITO_ERROR-USERNAME_EXISTS'],
    ['AliasExistsException', '', 'ACCOUNT-COGNITO_ERROR-EMAIL_EXISTS'],
    ['InvalidPasswordException', '', 'ACCOUNT-COGNITO_ERROR-INVALID_PASSWORD'],
    ['CodeMismatchException', '', 'ACCOUNT-COGNITO_ERROR-CODE_MISMATCH'],
    ['ExpiredCodeException', '', 'ACCOUNT-COGNITO_ERROR-CODE_EXPIRED'],
    ['CodeDeliveryFailureException', '', 'ACCOUNT-COGNITO_ERROR-CODE_DELIVERY_FAILED'],
    ['LimitExceededException', '', 'ACCOUNT-COGNITO_ERROR-LIMIT_EXCEEDED'],
    ['TooManyRequestsException', '', 'ACCOUNT-COGNITO_ERROR-LIMIT_EXCEEDED'],
    ['TooManyFailedAttemptsException', '', 'ACCOUNT-COGNITO_ERROR-LIMIT_EXCEEDED'],
    ['NetworkError', 'Network error', undefined],
    ['InternalErrorException', 'boom', undefined],
  ])('%s "%s" -> %s', (name, message, key) => {
    expect(cognitoErrorKey(identityError(name, message))).toBe(key);
  });

  it('reads the name from `code` when the error is a plain Error', () => {
    const error = Object.assign(new Error('Incorrect username or password.'), { code: 'NotAuthorizedException' });
    expect(cognitoErrorKey(error)).toBe('ACCOUNT-COGNITO_ERROR-WRONG_CREDENTIALS');
    expect(cognitoErrorKey(undefined)).toBeUndefined();
    expect(cognitoErrorKey('text')).toBeUndefined();
  });
});

describe('id token groups and the stored user', () => {
  it.each([
    ['groups claim', fakeJwt({ 'cognito:groups': ['admin', 'playerdb-dtfb'] }), ['admin', 'playerdb-dtfb']],
    ['no claim', fakeJwt({ sub: 'u1' }), []],
    ['undecodable payload', 'aaa.%%%.bbb', []],
    ['not a JWT', 'token', []],
  ])('%s', (_label, token, groups) => {
    expect(groupsOfIdToken(token)).toEqual(groups);
  });

  it.each([
    ['unreadable text', '{not json', null],
    ['no _id', JSON.stringify({ username: 'a' }), null],
    ['a list', '[1]', null],
  ])('%s: signed out', (_label, text, expected) => {
    expect(parseStoredUser(text)).toBe(expected);
  });

  it('derives the flags from the stored groups and drops unknown fields', () => {
    const user = parseStoredUser(
      JSON.stringify({ _id: 'u1', username: 'a', groups: ['qvr', 'playerdb-x'], password: 'p' }),
    );
    expect(user).toEqual({
      _id: 'u1',
      username: 'a',
      email: '',
      groups: ['qvr', 'playerdb-x'],
      ravk: false,
      admin: false,
      qvr: true,
      playerDatabases: ['playerdb-x'],
    });
  });
});

describe('the stored session without the identity client', () => {
  it("removes the current user's tokens and name and keeps what belongs to others", () => {
    const prefix = 'CognitoIdentityServiceProvider.client-1';
    const kept: Record<string, string> = {
      [`${prefix}.LastAuthUser`]: 'ada',
      [`${prefix}.ada.idToken`]: 'i',
      [`${prefix}.ada.accessToken`]: 'a',
      [`${prefix}.ada.refreshToken`]: 'r',
      [`${prefix}.ada.clockDrift`]: '0',
      [`${prefix}.ada.userData`]: '{}',
      [`${prefix}.bob.refreshToken`]: 'other',
      [`${prefix}.ada.deviceKey`]: 'device',
    };
    const storage = {
      getItem: (key: string) => kept[key] ?? null,
      removeItem: (key: string) => void delete kept[key],
    };
    TestBed.configureTestingModule({
      providers: [
        { provide: LOCAL_STORAGE, useValue: storage },
        { provide: AppConfigService, useValue: { getAwsConfig: () => ({ Auth: { clientId: 'client-1' } }) } },
      ],
    });
    const cognito = TestBed.inject(CognitoService);
    expect(cognito.holdsTokensOf('ada')).toBe(true);
    cognito.forgetStoredSession();
    expect(cognito.currentUsername()).toBeNull();
    expect(Object.keys(kept).sort()).toEqual([`${prefix}.ada.deviceKey`, `${prefix}.bob.refreshToken`]);
  });
});
