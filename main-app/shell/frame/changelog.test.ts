import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MatSnackBar } from '@angular/material/snack-bar';
import { readFileSync } from 'node:fs';
import { TranslateService, provideTranslateService } from '@ngx-translate/core';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { provideKitTesting, useKitTexts } from '../../ui-kit/testing';
import { AppConfigService } from '../config/app-config.service';
import {
  CHANGELOG_SEEN_KEY,
  ChangelogSeenService,
  carouselIndex,
  changelogSections,
  leftVersionIndex,
  toChangelog,
  type ChangelogImage,
  type ChangelogVersion,
} from './changelog';
import { ChangelogCarouselComponent } from './changelog-carousel.component';
import { ChangelogLinkComponent } from './changelog-link.component';
import { ChangelogModalComponent } from './changelog-modal.component';

const listTexts = JSON.parse(readFileSync('../i18n/tournament-list/en.json', 'utf8')) as Record<string, string>;
const pics = (n: number): ChangelogImage[] => Array.from({ length: n }, (_, i) => ({ src: `p${i}.png`, alt: `p${i}` }));
const version = (name: string, images = 0, extra: Partial<ChangelogVersion> = {}): ChangelogVersion => ({
  name,
  date: 'May',
  images: images ? pics(images) : [],
  ...extra,
});

describe('carouselIndex', () => {
  it.each([
    { index: 3, count: 3, expected: 0 },
    { index: -1, count: 3, expected: 2 },
    { index: 1, count: 3, expected: 1 },
    { index: 7, count: 3, expected: 1 },
    { index: -5, count: 3, expected: 2 },
    { index: 0, count: 0, expected: 0 },
  ])('$index of $count images is $expected', ({ index, count, expected }) => {
    expect(carouselIndex(index, count)).toBe(expected);
  });
});

describe('leftVersionIndex', () => {
  const versions = [version('4'), version('3', 2), version('2'), version('1', 1)];
  it.each([
    { visible: 0, current: undefined, expected: 1, why: 'none at or above: the first with pictures' },
    { visible: 0, current: 3, expected: 3, why: 'none at or above: the current one stays' },
    { visible: 1, current: undefined, expected: 1, why: 'the visible one has pictures' },
    { visible: 2, current: 3, expected: 1, why: 'the nearest above' },
    { visible: 3, current: 1, expected: 3, why: 'the visible one again' },
  ])('$why', ({ visible, current, expected }) => {
    expect(leftVersionIndex(versions, visible, current)).toBe(expected);
  });

  it('stays unset when no version has pictures', () => {
    expect(leftVersionIndex([version('2'), version('1')], 1, undefined)).toBeUndefined();
  });
});

describe('changelog answers and sections', () => {
  it('keeps a list in its order and turns anything else into an empty list', () => {
    const list = [version('2'), version('1')];
    expect(toChangelog(list).map((v) => v.name)).toEqual(['2', '1']);
    for (const answer of [null, {}, 'text', { versions: list }]) expect(toChangelog(answer)).toEqual([]);
  });

  it('lists only the non-empty sections, in order', () => {
    const item = { internalSummary: 'x' };
    expect(
      changelogSections(version('1', 0, { bugs: [item], improvements: [], newFeatures: [item] })).map((s) => [
        s.key,
        s.icon,
        s.title,
      ]),
    ).toEqual([
      ['newFeatures', 'star_border', 'TOURNAMENT_LIST-CHANGELOG_NEW'],
      ['bugs', 'bug_report', 'TOURNAMENT_LIST-CHANGELOG_BUGS'],
    ]);
    expect(changelogSections(version('1'))).toEqual([]);
  });
});

describe('ChangelogSeenService', () => {
  afterEach(() => localStorage.clear());

  it('is new until the running version is marked, and again after another version', () => {
    let running = '3.0.0+9';
    TestBed.configureTestingModule({
      providers: [{ provide: AppConfigService, useValue: { getAppVersion: () => running } }],
    });
    const seen = TestBed.inject(ChangelogSeenService);
    expect(seen.isNewChangelog()).toBe(true);
    seen.markChangelogSeen();
    expect(localStorage.getItem(CHANGELOG_SEEN_KEY)).toBe('3.0.0+9');
    expect(seen.isNewChangelog()).toBe(false);
    running = '3.0.1+10';
    expect(seen.isNewChangelog()).toBe(true);
  });
});

@Component({
  imports: [ChangelogCarouselComponent],
  template: `<zel-changelog-carousel [images]="images()" version="2.1" basePath="/base/" />`,
})
class CarouselHost {
  readonly images = signal(pics(3));
}

describe('zel-changelog-carousel', () => {
  it('wraps around, follows the dots and starts over with a new list', () => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    useKitTexts({ en: listTexts });
    const fixture = TestBed.createComponent(CarouselHost);
    fixture.detectChanges();
    const el = fixture.nativeElement as HTMLElement;
    const strip = () => el.querySelector<HTMLElement>('.strip')!.style.transform;
    const activeDot = () => Array.from(el.querySelectorAll('.dot')).findIndex((d) => d.classList.contains('active'));
    const press = (selector: string) => {
      el.querySelector<HTMLButtonElement>(selector)!.click();
      fixture.detectChanges();
    };
    expect(el.querySelector('.version-label')!.textContent!.trim()).toBe('Version 2.1');
    expect(Array.from(el.querySelectorAll('img')).map((i) => i.getAttribute('src'))).toEqual([
      '/base/p0.png',
      '/base/p1.png',
      '/base/p2.png',
    ]);
    press('.prev');
    expect(activeDot()).toBe(2);
    expect(strip()).toBe('translateX(-200%)');
    press('.next');
    expect(activeDot()).toBe(0);
    expect(strip()).toBe('translateX(0%)');
    el.querySelectorAll<HTMLButtonElement>('.dot')[1].click();
    fixture.detectChanges();
    expect(activeDot()).toBe(1);

    fixture.componentInstance.images.set(pics(2));
    fixture.detectChanges();
    expect(activeDot()).toBe(0);
    fixture.componentInstance.images.set(pics(1));
    fixture.detectChanges();
    expect(el.querySelector('.controls')).toBeNull();
  });
});

describe('zel-changelog-modal', () => {
  function open() {
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: AppConfigService, useValue: { getBackendUrl: () => 'http://svc' } },
      ],
    });
    useKitTexts({ en: listTexts });
    const snackBar = vi.spyOn(TestBed.inject(MatSnackBar), 'open');
    const fixture = TestBed.createComponent(ChangelogModalComponent);
    fixture.detectChanges();
    const request = TestBed.inject(HttpTestingController).expectOne('http://svc/changelog');
    expect(request.request.method).toBe('GET');
    return { fixture, request, snackBar, el: fixture.nativeElement as HTMLElement };
  }
  // The answer reaches the dialog a few promise steps after the response.
  const settle = async (fixture: { detectChanges(): void }) => {
    await new Promise((resolve) => setTimeout(resolve, 0));
    fixture.detectChanges();
  };

  it('shows the versions in order with their non-empty parts, markdown sanitised', async () => {
    const { fixture, request, el } = open();
    request.flush([
      {
        name: '2.0',
        date: 'June',
        infos: 'Read **this** <img src=x onerror="alert(1)"><script>alert(2)</script>',
        newFeatures: [
          { descriptionMarkdown: '[docs](javascript:alert(3)) and *more*' },
          { internalSummary: 'Plain summary' },
        ],
        improvements: [],
        bugs: [{ internalSummary: 'Fixed a crash' }],
      },
      { name: '1.0', date: 'May' },
    ]);
    await settle(fixture);
    const versions = Array.from(el.querySelectorAll('.version'));
    expect(versions.map((v) => v.querySelector('.version-name')!.textContent)).toEqual(['Version 2.0', 'Version 1.0']);
    const first = versions[0];
    expect(Array.from(first.querySelectorAll('.block h4')).map((h) => h.textContent!.trim())).toEqual([
      'infoInformation',
      'star_borderNew Features',
      'bug_reportBug Fixes',
    ]);
    const html = first.innerHTML;
    expect(first.querySelector('.infos strong')!.textContent).toBe('this');
    expect(html).not.toContain('onerror');
    expect(html).not.toContain('<script');
    expect(html).not.toContain('javascript:');
    expect(first.querySelector('.newFeatures li em')!.textContent).toBe('more');
    expect(Array.from(first.querySelectorAll('.newFeatures li')).map((li) => li.textContent!.trim())[1]).toBe(
      'Plain summary',
    );
    expect(versions[1].querySelectorAll('.block').length).toBe(0);
    expect(el.querySelector<HTMLImageElement>('.left img.empty-state')!.getAttribute('alt')).toBe('Morvalen Alpha');
  });

  it('puts the first version with pictures into the left column', async () => {
    const { fixture, request, el } = open();
    request.flush([version('3'), version('2', 2), version('1', 1)]);
    await settle(fixture);
    expect(el.querySelector('.left .empty-state')).toBeNull();
    expect(el.querySelector('.left .version-label')!.textContent!.trim()).toBe('Version 2');
    fixture.componentInstance.onVersionVisible(2);
    fixture.detectChanges();
    expect(el.querySelector('.left .version-label')!.textContent!.trim()).toBe('Version 1');
  });

  it.each([
    {
      name: 'a failed request',
      answer: (r: ReturnType<typeof open>['request']) => r.flush('down', { status: 503, statusText: 'Unavailable' }),
    },
    { name: 'an answer that is no list', answer: (r: ReturnType<typeof open>['request']) => r.flush({ versions: [] }) },
  ])('$name leaves the list empty without a toast', async ({ answer }) => {
    const { fixture, request, el, snackBar } = open();
    answer(request);
    await settle(fixture);
    expect(el.querySelectorAll('.version').length).toBe(0);
    expect(el.querySelector('.title')!.textContent).toBe("What's new");
    expect(el.querySelector('.left img.empty-state')).not.toBeNull();
    expect(snackBar).not.toHaveBeenCalled();
  });
});

describe('zel-changelog-link', () => {
  afterEach(() => vi.unstubAllGlobals());

  it("shows the build time in the chosen language once that language's date texts have arrived", async () => {
    vi.stubGlobal('navigator', { languages: ['de-DE'], language: 'de-DE' });
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        provideTranslateService(),
        {
          provide: AppConfigService,
          useValue: { getAppVersion: () => '3.0.0+9', getBuildTime: () => '2026-10-28T14:05:00' },
        },
      ],
    });
    TestBed.inject(TranslateService).use('de');
    const fixture = TestBed.createComponent(ChangelogLinkComponent);
    const text = () => (fixture.nativeElement as HTMLElement).textContent!.trim();
    await vi.waitFor(() => {
      fixture.detectChanges();
      expect(text()).toBe('3.0.0+9 - 28. Okt. 2026 14:05');
    });
  });
});
