// Starts a service on a free port with memory storage and the control routes.
import { startLocalService } from '../src/index.mjs';

export const quietLog = { info() {}, warn() {}, error() {}, debug() {}, log() {} };

export async function startService(options = {}) {
  const service = await startLocalService({ port: 0, control: true, log: quietLog, ...options });
  const control = async (action, body = {}) => {
    const res = await fetch(`${service.url}/__control/${action}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    const answer = await res.json();
    if (!res.ok) throw new Error(`control ${action}: ${res.status} ${JSON.stringify(answer)}`);
    return answer;
  };
  return { ...service, control };
}

/** One X-Amz-Target call of the identity module: {status, body}. */
export async function identityCall(url, operation, body) {
  const res = await fetch(`${url}/identity/`, {
    method: 'POST',
    headers: {
      'Content-Type': 'application/x-amz-json-1.1',
      'X-Amz-Target': `AWSCognitoIdentityProviderService.${operation}`,
    },
    body: typeof body === 'string' ? body : JSON.stringify(body),
  });
  return { status: res.status, body: await res.json() };
}

export const CLIENT_ID = 'local-test-client';

/** Signs in with USER_PASSWORD_AUTH and gives the tokens. */
export async function signIn(url, username, password) {
  const { status, body } = await identityCall(url, 'InitiateAuth', {
    AuthFlow: 'USER_PASSWORD_AUTH',
    ClientId: CLIENT_ID,
    AuthParameters: { USERNAME: username, PASSWORD: password },
  });
  if (status !== 200) throw new Error(`sign-in failed: ${JSON.stringify(body)}`);
  return body.AuthenticationResult;
}
