// The account routes: memberships, API tokens, webhooks, result pages with their logos and
// public page, messages to participants and the registration stand-in.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { slugify as appSlugify } from '../../main-app/shell/text/slugify.ts';
import { TOKEN_PREFIX_LENGTH, logoType, sha256 } from '../src/account.mjs';
import { slugify } from '../src/slugify.mjs';
import { CLIENT_ID, identityCall, signIn, startService } from './helpers.mjs';

const SPORT = 'table_soccer';
const APP_ORIGIN = 'http://127.0.0.1:4300';
let service;
let logged;

async function account(email, groups = []) {
  const { sub } = await service.control('users', { email, password: 'secret-pass-1', groups });
  const tokens = await signIn(service.url, email, 'secret-pass-1');
  return { sub, token: tokens.AccessToken, refresh: tokens.RefreshToken };
}

async function call(method, path, { token, body, headers = {}, form } = {}) {
  const res = await fetch(`${service.url}${path}`, {
    method,
    headers: {
      ...(body !== undefined ? { 'Content-Type': 'application/json' } : {}),
      ...(token ? { Authorization: token } : {}),
      ...headers,
    },
    body: form ?? (body === undefined ? undefined : JSON.stringify(body)),
  });
  const text = await res.text();
  let parsed = text;
  try {
    parsed = text ? JSON.parse(text) : null;
  } catch {
    // An HTML page or an image.
  }
  return { status: res.status, body: parsed, headers: res.headers };
}

const userPath = (user, rest) => `/${SPORT}/user/${user.sub}${rest}`;

beforeAll(async () => {
  logged = [];
  const log = Object.fromEntries(
    ['info', 'warn', 'error', 'debug', 'log'].map((k) => [k, (...a) => logged.push(a.join(' '))]),
  );
  service = await startService({ log });
});
afterAll(() => service.close());
beforeEach(() => service.control('reset'));

describe('memberships', () => {
  it('joins and leaves an organisation of the shipped configurations; the next tokens carry the group', async () => {
    const ana = await account('ana@example.org');
    expect((await call('PUT', '/users/me/groups/velkor', { token: ana.token })).status).toBe(200);
    const renewed = await identityCall(service.url, 'InitiateAuth', {
      AuthFlow: 'REFRESH_TOKEN_AUTH',
      ClientId: CLIENT_ID,
      AuthParameters: { REFRESH_TOKEN: ana.refresh },
    });
    const claims = JSON.parse(Buffer.from(renewed.body.AuthenticationResult.IdToken.split('.')[1], 'base64url'));
    expect(claims['cognito:groups']).toEqual(['velkor']);
    expect((await call('DELETE', '/users/me/groups/velkor', { token: ana.token })).body).toEqual({ groups: [] });
  });

  it.each([
    ['a group of no organisation', 'admin', true, 403],
    ['no token', 'velkor', false, 401],
  ])('refuses %s', async (_what, group, withToken, status) => {
    const ana = await account('ana@example.org');
    expect((await call('PUT', `/users/me/groups/${group}`, { token: withToken ? ana.token : undefined })).status).toBe(
      status,
    );
  });
});

describe('API tokens', () => {
  it('creates a token shown once, lists only its prefix, and keeps no clear copy', async () => {
    const ana = await account('ana@example.org');
    const created = await call('POST', userPath(ana, '/api-token'), { token: ana.token, body: { name: 'ci-bot' } });
    expect(created.status).toBe(201);
    const { token, prefix, _id } = created.body;
    expect(token).toMatch(/^[A-Za-z0-9_-]{43,}$/);
    expect(prefix).toBe(token.slice(0, TOKEN_PREFIX_LENGTH));
    const listed = await call('GET', userPath(ana, '/api-token'), { token: ana.token });
    expect(listed.body).toEqual([{ _id, name: 'ci-bot', prefix }]);
    expect(JSON.stringify(listed.body)).not.toContain(token);
    expect(logged.join('\n')).not.toContain(token);
    expect((await call('DELETE', userPath(ana, `/api-token/${_id}`), { token: ana.token })).status).toBe(204);
    expect((await call('GET', userPath(ana, '/api-token'), { token: ana.token })).body).toEqual([]);
  });

  it.each([
    ['a name of two characters', { name: 'ab' }, 400],
    ['no name', {}, 400],
    ['a name over the limit', { name: 'x'.repeat(101) }, 413],
  ])('refuses %s', async (_what, body, status) => {
    const ana = await account('ana@example.org');
    expect((await call('POST', userPath(ana, '/api-token'), { token: ana.token, body })).status).toBe(status);
  });

  it("refuses another user's path unless an administrator acts for that user", async () => {
    const [ana, bo, root] = await Promise.all([
      account('ana@example.org'),
      account('bo@example.org'),
      account('root@example.org', ['admin']),
    ]);
    expect((await call('GET', userPath(ana, '/api-token'), { token: bo.token })).status).toBe(403);
    expect((await call('GET', userPath(ana, '/api-token'), { token: root.token })).status).toBe(403);
    const acting = await call('GET', userPath(ana, '/api-token'), {
      token: root.token,
      headers: { 'x-zel-user-id-override': ana.sub },
    });
    expect(acting.status).toBe(200);
  });
});

describe('webhooks', () => {
  it('keeps the authentication token out of every answer; control disables with log lines; enable', async () => {
    const ana = await account('ana@example.org');
    const body = { name: 'Scores', url: 'https://hooks.example.org/zel', authToken: 'hook-secret-1' };
    const created = await call('POST', userPath(ana, '/webhooks'), { token: ana.token, body });
    expect(created.status).toBe(201);
    const id = created.body._id;
    const listed = await call('GET', userPath(ana, '/webhooks'), { token: ana.token });
    expect(listed.body).toEqual([{ _id: id, name: 'Scores', url: 'https://hooks.example.org/zel', disabled: false }]);
    await service.control('webhook-disable', { webhookId: id, lines: ['delivery failed: 500', 'disabled'] });
    expect((await call('GET', userPath(ana, '/webhooks'), { token: ana.token })).body[0].disabled).toBe(true);
    expect((await call('GET', userPath(ana, `/webhooks/${id}/logs`), { token: ana.token })).body).toEqual([
      'delivery failed: 500',
      'disabled',
    ]);
    expect((await call('POST', userPath(ana, `/webhooks/${id}/enable`), { token: ana.token, body: {} })).status).toBe(
      200,
    );
    expect((await call('GET', userPath(ana, '/webhooks'), { token: ana.token })).body[0].disabled).toBe(false);
    const everything = JSON.stringify([created.body, listed.body]) + logged.join('\n');
    expect(everything).not.toContain('hook-secret-1');
    expect(everything).not.toContain(sha256('hook-secret-1'));
  });

  it.each([
    ['a plain http address', { name: 'Scores', url: 'http://hooks.example.org/zel' }, 400],
    ['an address without a scheme', { name: 'Scores', url: 'hooks.example.org/zel' }, 400],
    ['an address with a port', { name: 'Scores', url: 'https://hooks.example.org:8443/zel' }, 400],
    [
      'an authentication token of 5 characters',
      { name: 'Scores', url: 'https://a.example.org', authToken: '12345' },
      400,
    ],
    ['a name of two characters', { name: 'ab', url: 'https://a.example.org' }, 400],
    ['an address over the limit', { name: 'Scores', url: `https://a.example.org/${'a'.repeat(2100)}` }, 413],
  ])('refuses %s', async (_what, body, status) => {
    const ana = await account('ana@example.org');
    expect((await call('POST', userPath(ana, '/webhooks'), { token: ana.token, body })).status).toBe(status);
  });
});

const PNG = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000', 'hex');
const SVG = Buffer.from(
  '<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>',
);

function logoForm(bytes, name) {
  const form = new FormData();
  form.append('file', new Blob([bytes]), name);
  return form;
}

describe('result pages', () => {
  it('creates one page per user with a unique address name, answers the slug check and renames it', async () => {
    const [ana, bo] = await Promise.all([account('ana@example.org'), account('bo@example.org')]);
    expect((await call('GET', userPath(ana, '/result/page'), { token: ana.token })).status).toBe(404);
    const created = await call('POST', userPath(ana, '/result/page'), {
      token: ana.token,
      body: { slug: 'club_night!', name: 'Club Night!' },
    });
    expect(created.status).toBe(201);
    expect(created.body).toMatchObject({ slug: 'club_night!', name: 'Club Night!', userId: ana.sub, themes: {} });
    expect((await call('GET', `/${SPORT}/result/page/club_night!/exists`)).body).toEqual({ exists: true });
    expect((await call('GET', `/${SPORT}/result/page/other/exists`)).body).toEqual({ exists: false });
    const taken = await call('POST', userPath(bo, '/result/page'), {
      token: bo.token,
      body: { slug: 'club_night!', name: 'B' },
    });
    expect(taken.status).toBe(409);
    const renamed = await call('PUT', userPath(ana, '/result/page'), { token: ana.token, body: { name: 'Friday' } });
    expect(renamed.body).toMatchObject({ slug: 'club_night!', name: 'Friday' });
  });

  it.each([['ab'], ['Club'], ['a b c'], ['a#b'], ['...']])('refuses the address name %j', async (slug) => {
    const ana = await account('ana@example.org');
    const answer = await call('POST', userPath(ana, '/result/page'), { token: ana.token, body: { slug, name: 'N' } });
    expect(answer.status).toBe(400);
  });

  it.each([
    ['PNG', PNG, 'logo.png', 200, 'image/png'],
    ['SVG', SVG, 'logo.svg', 200, 'image/svg+xml'],
    ['text named .png', Buffer.from('not an image'), 'logo.png', 415, null],
    ['a file over 2 MB', Buffer.concat([PNG, Buffer.alloc(2 * 1024 * 1024)]), 'big.png', 413, null],
  ])('takes logos by content: %s', async (_what, bytes, name, status, type) => {
    const ana = await account('ana@example.org');
    await call('POST', userPath(ana, '/result/page'), { token: ana.token, body: { slug: 'club', name: 'Club' } });
    const answer = await call('POST', userPath(ana, '/result/page/theme/light/image'), {
      token: ana.token,
      form: logoForm(bytes, name),
    });
    expect(answer.status).toBe(status);
    if (!type) return;
    const served = await fetch(answer.body.themes.light.headerImage);
    expect(served.headers.get('content-type')).toBe(type);
    expect(served.headers.get('x-content-type-options')).toBe('nosniff');
    expect(served.headers.get('content-security-policy')).toBe(type === 'image/svg+xml' ? 'sandbox' : null);
    const deleted = await call('DELETE', userPath(ana, '/result/page/theme/light/image'), { token: ana.token });
    expect(deleted.body.themes).toEqual({});
  });

  it('serves the public page with the name escaped; an unknown address is 404', async () => {
    const ana = await account('ana@example.org');
    await call('POST', userPath(ana, '/result/page'), {
      token: ana.token,
      body: { slug: 'club', name: '<img src=x onerror=alert(1)>' },
    });
    const page = await call('GET', `/results/${SPORT}/club`);
    expect(page.status).toBe(200);
    expect(page.body).toContain('&lt;img src=x onerror=alert(1)&gt;');
    expect(page.body).not.toContain('<img src=x');
    expect((await call('GET', `/results/${SPORT}/nobody`)).status).toBe(404);
  });

  it('reads logos by their bytes, whatever their name', () => {
    expect(
      [PNG, SVG, Buffer.from('<html><svg></svg></html>'), Buffer.from([0xff, 0xd8, 0xff, 0xe0])].map(logoType),
    ).toEqual(['image/png', 'image/svg+xml', null, 'image/jpeg']);
  });

  it.each([['Club Night!'], ['Café'], ['a#b%c#'], ['...'], ['  Tab\there '], ["x'*+,=:@~$&"]])(
    'checks address names by the rule of the app: %j',
    (text) => expect(slugify(text)).toBe(appSlugify(text)),
  );
});

describe('messages to participants', () => {
  const body = (over = {}) => ({
    slug: 'club',
    tournamentId: 'zel:abcdefghijklm',
    stageId: '',
    title: 'Announcement',
    message: 'Final starts at nine',
    ...over,
  });

  it('records a message with the slug for the control routes', async () => {
    const ana = await account('ana@example.org');
    const sent = await call('POST', '/tournaments/zel:abcdefghijklm/message', { token: ana.token, body: body() });
    expect(sent.status).toBe(201);
    expect(await service.control('messages')).toEqual([
      expect.objectContaining({ userId: ana.sub, slug: 'club', stageId: '', title: 'Announcement' }),
    ]);
  });

  it.each([
    ['a title of two characters', body({ title: 'ab' })],
    ['a text of nine characters', body({ message: '123456789' })],
    ['a text over 200 characters', body({ message: 'x'.repeat(201) })],
    ['entry ids that are not texts', body({ entryIds: [1] })],
    ['another tournament than the path', body({ tournamentId: 'zel:other' })],
  ])('refuses %s', async (_what, sent) => {
    const ana = await account('ana@example.org');
    const answer = await call('POST', '/tournaments/zel:abcdefghijklm/message', { token: ana.token, body: sent });
    expect([400, 413]).toContain(answer.status);
    expect(await service.control('messages')).toEqual([]);
  });
});

describe('registration stand-in', () => {
  it('answers the checked-in participants put in by the control routes, without a token, to the app', async () => {
    const participants = [{ _id: 'r1', type: 'team', name: 'Kickers', hasExternalPlayers: false }];
    await service.control('registrations', { tournamentId: 'zel:t1', participants });
    const answer = await call('GET', '/registration/tournaments/zel:t1/teams/checked-in?debug=true', {
      headers: { Origin: APP_ORIGIN },
    });
    expect(answer.body).toEqual(participants);
    expect(answer.headers.get('access-control-allow-origin')).toBe(APP_ORIGIN);
    expect((await call('GET', '/registration/tournaments/zel:t2/teams/checked-in')).body).toEqual([]);
  });
});
