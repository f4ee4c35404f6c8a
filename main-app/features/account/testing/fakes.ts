// Fakes of the identity services for the account tests.
import type { CognitoUser } from 'amazon-cognito-identity-js';

/** An unsigned JWT with the given payload (signature part empty). */
export function fakeJwt(payload: Record<string, unknown>): string {
  const encode = (value: unknown) =>
    btoa(JSON.stringify(value)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  return `${encode({ alg: 'none' })}.${encode(payload)}.`;
}

/** An identity user with attributes `sub`, `email` and a session whose id token names `groups`. */
export function fakeIdentityUser(username: string, sub: string, email: string, groups?: string[]): CognitoUser {
  const idToken = fakeJwt(groups ? { sub, email, 'cognito:groups': groups } : { sub, email });
  return {
    getUsername: () => username,
    getUserAttributes: (cb: (err: Error | null, result?: unknown[]) => void) =>
      cb(null, [
        { getName: () => 'sub', getValue: () => sub },
        { getName: () => 'email', getValue: () => email },
      ]),
    getSignInUserSession: () => ({ getIdToken: () => ({ getJwtToken: () => idToken }) }),
  } as unknown as CognitoUser;
}

/** An error as the identity client reports it. */
export function identityError(name: string, message = name): Error {
  const error = new Error(message) as Error & { code?: string };
  error.name = name;
  error.code = name;
  return error;
}
