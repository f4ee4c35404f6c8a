// The built site's editions pointed at the local service on a free port, and
// the service answering the browser from the app's origin.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openSession, type E2eSession } from './browser';
import { localServiceRewrites, withLocalService } from './local-service';

const CONFIG = '/shared-assets/0/app-configurations/table_soccer/zel-app-config.json';

describe('local service with the built app', () => {
  const service = withLocalService();
  let session: E2eSession;
  beforeAll(async () => {
    session = await openSession({ configRewrites: localServiceRewrites(service.url) });
  });
  afterAll(() => session.close());

  it('is the backend and identity endpoint of the served edition and answers its origin', async () => {
    const page = await session.context.newPage();
    await page.goto(session.baseUrl + CONFIG);
    const seen = await page.evaluate(async (path) => {
      const config = await (await fetch(path)).json();
      const backend: string = config.backendUrl.production;
      const changelog = await fetch(`${backend}/changelog`);
      const signUp = await fetch(config.awsConfig.Auth.endpoint, {
        method: 'POST',
        headers: {
          'Content-Type': 'application/x-amz-json-1.1',
          'X-Amz-Target': 'AWSCognitoIdentityProviderService.SignUp',
        },
        body: JSON.stringify({
          ClientId: config.awsConfig.Auth.clientId,
          Username: 'ana@example.org',
          Password: 'secret-pass-1',
          UserAttributes: [{ Name: 'email', Value: 'ana@example.org' }],
        }),
      });
      return {
        backend,
        endpoint: config.awsConfig.Auth.endpoint,
        flow: config.awsConfig.Auth.authenticationFlowType,
        changelog: changelog.status,
        signUp: { status: signUp.status, body: await signUp.json() },
      };
    }, CONFIG);
    expect(seen).toMatchObject({
      backend: service.url,
      endpoint: `${service.url}/identity/`,
      flow: 'USER_PASSWORD_AUTH',
      changelog: 200,
      signUp: { status: 200, body: { UserConfirmed: false } },
    });
    const codes = await service.control<{ signup?: string }>('codes', { email: 'ana@example.org' });
    expect(codes.signup).toMatch(/^\d{6}$/);
    await page.close();
  });
});
