import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppConfigService } from '../../../shell';
import { PrintLogoLoader, absoluteImageUrl } from './print-logo-loader';

describe('large logo for the documents', () => {
  let fetches: string[];
  let answer: () => Promise<Response>;
  let imageUrl: () => string;

  beforeEach(() => {
    fetches = [];
    imageUrl = () => '/shared-assets/9/img/logo-large.svg';
    vi.spyOn(globalThis, 'fetch').mockImplementation(async (input) => {
      fetches.push(String(input));
      return answer();
    });
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    TestBed.configureTestingModule({
      providers: [
        {
          provide: AppConfigService,
          useValue: {
            getImageUrl: (id: string, dark: boolean) => (id === 'logoLarge' && !dark ? imageUrl() : 'wrong'),
          },
        },
      ],
    });
  });
  afterEach(() => vi.restoreAllMocks());

  const load = () => TestBed.inject(PrintLogoLoader).loadLogoLargeForPdf();

  it('reads an SVG logo as its text, fetched from the application root', async () => {
    answer = async () =>
      new Response('<svg viewBox="0 0 10 10"/>', { headers: { 'content-type': 'application/octet-stream' } });
    expect(await load()).toEqual({ width: 100, svg: '<svg viewBox="0 0 10 10"/>' });
    expect(fetches).toEqual([`${window.location.origin}/shared-assets/9/img/logo-large.svg`]);
  });

  it('takes an image whose type says SVG as SVG text, whatever its name', async () => {
    imageUrl = () => 'https://cdn.example.org/logo';
    answer = async () => new Response('<svg/>', { headers: { 'content-type': 'image/svg+xml' } });
    expect(await load()).toEqual({ width: 100, svg: '<svg/>' });
    expect(fetches).toEqual(['https://cdn.example.org/logo']);
  });

  it.each([
    { type: 'image/png', url: 'data:image/png;base64,iVBORw0K' },
    { type: 'image/jpeg', url: 'data:image/jpeg;base64,iVBORw0K' },
    { type: '', url: 'data:image/png;base64,iVBORw0K' },
  ])('embeds a raster logo of type "$type" as $url', async ({ type, url }) => {
    imageUrl = () => 'shared-assets/9/img/logo-large.png';
    const bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a]);
    answer = async () => new Response(bytes, type ? { headers: { 'content-type': type } } : {});
    expect(await load()).toEqual({ width: 100, image: url });
  });

  it.each([
    { name: 'a failed fetch', setup: () => (answer = async () => Promise.reject(new TypeError('Failed to fetch'))) },
    { name: 'a missing file', setup: () => (answer = async () => new Response('not here', { status: 404 })) },
    {
      name: 'an unknown image id',
      setup: () =>
        (imageUrl = () => {
          throw new Error('No image with id logoLarge found');
        }),
    },
  ])('gives no logo after $name', async ({ setup }) => {
    answer = async () => new Response('<svg/>');
    setup();
    expect(await load()).toBeUndefined();
  });

  it.each([
    { path: '/img/a.svg', url: 'https://app.test/img/a.svg' },
    { path: 'img/a.svg', url: 'https://app.test/img/a.svg' },
    { path: './img/a.svg', url: 'https://app.test/img/a.svg' },
    { path: 'https://cdn.test/a.svg', url: 'https://cdn.test/a.svg' },
  ])('makes $path absolute as $url', ({ path, url }) => {
    expect(absoluteImageUrl(path, 'https://app.test')).toBe(url);
  });
});
