// Sign-in, sign-up and the guards in the built app against the local identity stand-in.
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';

import { openSession, type E2eSession } from './browser';
import { localServiceRewrites, withLocalService } from './local-service';

const field = (page: Page, name: string) => page.locator(`zel-text-field[formcontrolname="${name}"] input`);

async function signIn(page: Page, session: E2eSession, username: string, password: string): Promise<void> {
  await page.goto(session.baseUrl + '/login');
  await field(page, 'username').fill(username);
  await field(page, 'password').fill(password);
  await page.locator('zel-button.main-action button').click();
}

/** The tournament list is shown. */
const engineId = (page: Page) => page.getByTestId('new-tournament');

describe('session in Chromium with the local identity service', () => {
  const service = withLocalService();
  let session: E2eSession;

  beforeAll(async () => {
    session = await openSession({ configRewrites: localServiceRewrites(service.url) });
  });
  afterAll(async () => {
    await session?.close();
  });
  // Each test starts signed out with no other tab open.
  afterEach(async () => {
    for (const page of session.context.pages()) {
      await page.evaluate(() => localStorage.clear()).catch(() => undefined);
      await page.close();
    }
  });

  it('sends a protected route without a session to the sign-in page; display and the kit page need none', async () => {
    const page = await session.context.newPage();
    await page.goto(session.baseUrl + '/');
    await page.waitForURL('**/login');
    await page.locator('app-login-form form.login').waitFor();
    await page.goto(session.baseUrl + '/display');
    await page.locator('display-app-screen-view').waitFor();
    await page.goto(session.baseUrl + '/zel-components');
    await page.waitForSelector('#startscreen', { state: 'detached' });
    expect(new URL(page.url()).pathname).toBe('/zel-components');
    await page.close();
  });

  it('signs up, verifies and is signed in without typing the password again; no password stored, no cookies', async () => {
    const page = await session.context.newPage();
    await page.goto(session.baseUrl + '/login?view=signup');
    await page.locator('form.signup').waitFor();
    await field(page, 'username').fill('newcomer');
    await field(page, 'email').fill('newcomer@example.org');
    await field(page, 'password').fill('Newcomer-pass-1');
    await field(page, 'passwordRepeat').fill('Newcomer-pass-1');
    await page.locator('zel-checkbox[formcontrolname="privacy"] input').check();
    await page.locator('zel-button.main-action button').click();
    await page.locator('form.verify').waitFor();
    await page.waitForURL('**/login?view=verify');
    const codes = await service.control<{ signup?: string }>('codes', { email: 'newcomer@example.org' });
    await field(page, 'code').fill(codes.signup!);
    await page.locator('zel-button.main-action button').click();
    await engineId(page).waitFor();
    expect(new URL(page.url()).pathname).toBe('/list');
    const stored = await page.evaluate(() => localStorage.getItem('zel_user'));
    expect(JSON.parse(stored!)).toMatchObject({ username: 'newcomer', email: 'newcomer@example.org', groups: [] });
    expect(stored).not.toContain('Newcomer-pass-1');
    expect(await session.context.cookies()).toEqual([]);
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });

  it('answers a wrong password and an unknown user with the same text', async () => {
    await service.control('users', { email: 'known@example.org', password: 'Known-pass-1' });
    const texts: string[] = [];
    for (const [user, password] of [
      ['known@example.org', 'Wrong-pass-1'],
      ['nobody@example.org', 'Wrong-pass-1'],
    ]) {
      const page = await session.context.newPage();
      await signIn(page, session, user, password);
      const toast = page.locator('.zel-snackbar.error');
      await toast.waitFor();
      texts.push((await toast.innerText()).split('\n')[0]);
      expect(new URL(page.url()).pathname).toBe('/login');
      await page.close();
    }
    expect(texts).toEqual(['Wrong user name or password', 'Wrong user name or password']);
  });

  it('asks for a new password when the service demands one and then signs in', async () => {
    await service.control('users', { email: 'forced@example.org', password: 'Temp-pass-1', newPasswordRequired: true });
    const page = await session.context.newPage();
    await signIn(page, session, 'forced@example.org', 'Temp-pass-1');
    await page.locator('form.new-password').waitFor();
    await page.waitForURL('**/login?view=newPassword');
    await field(page, 'newPassword').fill('Fresh-pass-22');
    await page.locator('zel-button.main-action button').click();
    await engineId(page).waitFor();
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });

  it('keeps a signed-in user on the list while the identity service is unreachable and the token expired', async () => {
    await service.control('users', { email: 'venue@example.org', password: 'Venue-pass-1' });
    await service.control('token-lifetime', { seconds: 2 });
    const page = await session.context.newPage();
    await signIn(page, session, 'venue@example.org', 'Venue-pass-1');
    await engineId(page).waitFor();
    // The service is cut off before it would hand out long tokens again: a refresh the page
    // starts now fails, so the short tokens it holds run out.
    await page.route('**/identity/**', (route) => route.abort('internetdisconnected'));
    await service.control('token-lifetime', { seconds: 3600 });
    // Reloaded once every token the page holds has run out by the page's own clock.
    await expect
      .poll(() =>
        page.evaluate(() => {
          const expiries = Object.keys(localStorage)
            .filter((key) => key.startsWith('CognitoIdentityServiceProvider.') && /\.(access|id)Token$/.test(key))
            .map((key) => {
              const payload = localStorage.getItem(key)!.split('.')[1].replace(/-/g, '+').replace(/_/g, '/');
              return (JSON.parse(atob(payload)) as { exp: number }).exp * 1000;
            });
          return expiries.length > 0 && expiries.every((exp) => exp <= Date.now());
        }),
      )
      .toBe(true);
    await page.reload();
    await engineId(page).waitFor();
    expect(new URL(page.url()).pathname).toBe('/list');
    await page.unroute('**/identity/**');
    // A session the service refuses leads to the sign-in page. The identity client's tokens go
    // while no page of the app runs (a running page may store refreshed tokens again).
    await page.close();
    const next = await session.context.newPage();
    await next.addInitScript(() => {
      for (const key of Object.keys(localStorage))
        if (key.startsWith('CognitoIdentityServiceProvider.')) localStorage.removeItem(key);
    });
    await next.goto(session.baseUrl + '/list');
    await next.waitForURL('**/login');
    await next.evaluate(() => localStorage.clear());
    await next.close();
  });

  it('sends a second tab to the not-main-tab page and back once the first closes', async () => {
    await service.control('users', { email: 'tabs@example.org', password: 'Tabs-pass-1' });
    const first = await session.context.newPage();
    await signIn(first, session, 'tabs@example.org', 'Tabs-pass-1');
    await engineId(first).waitFor();
    const second = await session.context.newPage();
    await second.goto(session.baseUrl + '/list');
    await second.waitForURL('**/not-main-tab');
    await second.locator('app-not-main-tab zel-markdown').waitFor();
    await first.close();
    await engineId(second).waitFor();
    expect(new URL(second.url()).pathname).toBe('/list');
    await second.evaluate(() => localStorage.clear());
    await second.close();
  });
});
