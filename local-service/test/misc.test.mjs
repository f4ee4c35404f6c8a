// Server time, changelog and problem reports.
import { request } from 'node:http';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { signIn, startService } from './helpers.mjs';

let service;
let token;
beforeAll(async () => {
  service = await startService();
  await service.control('users', { email: 'ana@example.org', password: 'secret-pass-1' });
  token = (await signIn(service.url, 'ana@example.org', 'secret-pass-1')).AccessToken;
});
afterAll(() => service.close());

describe('server time', () => {
  it('answers its clock, shifted by the offset set for the test', async () => {
    const ask = async () => {
      const res = await fetch(`${service.url}/time-sync`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ id: 7 }),
      });
      return res.json();
    };
    const before = Date.now();
    const plain = await ask();
    expect(plain.id).toBe(7);
    expect(plain.now).toBeGreaterThanOrEqual(before);
    await service.control('clock-offset', { ms: 3_600_000 });
    const shifted = await ask();
    expect(shifted.now - Date.now()).toBeGreaterThan(3_590_000);
    await service.control('clock-offset', { ms: 0 });
  });
});

describe('changelog', () => {
  it('is a list of versions, without sign-in', async () => {
    const res = await fetch(`${service.url}/changelog`);
    expect(res.status).toBe(200);
    const versions = await res.json();
    expect(versions.length).toBeGreaterThan(0);
    for (const v of versions) {
      expect(typeof v.name).toBe('string');
      expect(Array.isArray(v.newFeatures)).toBe(true);
    }
  });
});

describe('problem reports', () => {
  // A multipart body sent with node:http, which reads the answer even when it
  // comes before the whole body is sent (fetch resets such a connection).
  function report({ size = 100, withToken = true, withFile = true } = {}) {
    const boundary = '----zel-test-boundary';
    const fields = {
      description: 'The draw froze',
      email: 'ana@example.org',
      language: 'en',
      sport: 'table_soccer',
      appVersion: '0.2.0',
      environment: JSON.stringify({ isSyncing: false }),
    };
    const parts = Object.entries(fields).map(
      ([name, value]) => `--${boundary}\r\nContent-Disposition: form-data; name="${name}"\r\n\r\n${value}\r\n`,
    );
    const chunks = [Buffer.from(parts.join(''))];
    if (withFile)
      chunks.push(
        Buffer.from(
          `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="report.zip"\r\nContent-Type: application/zip\r\n\r\n`,
        ),
        Buffer.alloc(size),
        Buffer.from('\r\n'),
      );
    chunks.push(Buffer.from(`--${boundary}--\r\n`));
    const body = Buffer.concat(chunks);
    return new Promise((resolve, reject) => {
      const req = request(
        `${service.url}/bug-reports`,
        {
          method: 'POST',
          headers: {
            'Content-Type': `multipart/form-data; boundary=${boundary}`,
            'Content-Length': body.length,
            ...(withToken ? { Authorization: token } : {}),
          },
        },
        (res) => {
          let text = '';
          res.on('data', (c) => (text += c));
          res.on('end', () => resolve({ status: res.statusCode, json: async () => JSON.parse(text) }));
        },
      );
      req.on('error', reject);
      req.end(body);
    });
  }

  it('keeps a signed-in report and answers its id and ticket number', async () => {
    const res = await report();
    expect(res.status).toBe(201);
    const answer = await res.json();
    expect(answer).toEqual({ reportId: expect.any(String), ticketNumber: expect.any(String) });
    const stored = (await service.control('reports')).find((r) => r.reportId === answer.reportId);
    expect(stored).toMatchObject({
      fields: { description: 'The draw froze', sport: 'table_soccer', environment: '{"isSyncing":false}' },
      fileName: 'report.zip',
      fileSize: 100,
    });
    expect(Buffer.from(stored.fileBase64, 'base64')).toHaveLength(100);
  });

  it.each([
    ['without a token', { withToken: false }, 401],
    ['without the file', { withFile: false }, 400],
    ['over 52428800 bytes', { size: 52428801 }, 413],
  ])('refuses a report %s', async (_what, options, status) => {
    const before = (await service.control('reports')).length;
    expect((await report(options)).status).toBe(status);
    expect(await service.control('reports')).toHaveLength(before);
  });
});
