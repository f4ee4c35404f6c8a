import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { readFileSync } from 'node:fs';
import { describe, expect, it, vi } from 'vitest';

import { provideKitTesting, useKitTexts } from '../../ui-kit/testing';
import { AppConfigService } from '../config/app-config.service';
import { SportService } from '../config/sport.service';
import { ZEL_ERROR_REPORT_HANDLER } from '../errors/error-report-handler';
import { FrameSession, type FrameUser } from './frame-session';
import { GravatarIconComponent, avatarDataUri } from './gravatar-icon.component';
import { ZelHeaderComponent, visibleNavItems, type HeaderNavItem } from './header.component';
import {
  SidebarComponent,
  SidebarHighlightItemComponent,
  SidebarHighlightSeparatorComponent,
  SidebarItemComponent,
} from './sidebar.component';

const accountTexts = JSON.parse(readFileSync('../i18n/account/en.json', 'utf8')) as Record<string, string>;

class FakeSession extends FrameSession {
  readonly current = signal<FrameUser | null>(null);
  readonly user = this.current.asReadonly();
  logout = vi.fn(async () => {});
  openLogin = vi.fn(async () => false);
}

describe('visibleNavItems', () => {
  it('keeps the items that are not hidden, in order', () => {
    const items: HeaderNavItem[] = [
      { link: '/a', label: 'A' },
      { link: '/b', label: 'B', hidden: true },
      { link: '/c', label: 'C', hidden: false },
    ];
    expect(visibleNavItems(items).map((i) => i.link)).toEqual(['/a', '/c']);
    expect(visibleNavItems(undefined)).toEqual([]);
  });
});

@Component({
  imports: [ZelHeaderComponent],
  template: `<zel-header
    [headline]="headline()"
    [subHeadline]="'SUB'"
    [showBackButton]="back()"
    [navItems]="items()"
    [disableTranslation]="raw()"
    (back)="backs = backs + 1"
    ><p class="body">content</p></zel-header
  >`,
})
class HeaderHost {
  readonly headline = signal('HEAD');
  readonly back = signal(false);
  readonly raw = signal(false);
  readonly items = signal<HeaderNavItem[]>([]);
  backs = 0;
}

describe('zel-header', () => {
  function render() {
    TestBed.configureTestingModule({ providers: [...provideKitTesting(), provideRouter([])] });
    useKitTexts({ en: { HEAD: 'Tournaments', SUB: 'all of them', NAV_A: 'First', NAV_B: 'Second' } });
    const fixture = TestBed.createComponent(HeaderHost);
    fixture.detectChanges();
    return { fixture, el: fixture.nativeElement as HTMLElement };
  }

  it('emits back on a headline click only while the back button is shown', () => {
    const { fixture, el } = render();
    const headline = () => el.querySelector<HTMLElement>('h1.headline')!;
    headline().click();
    expect(fixture.componentInstance.backs).toBe(0);
    expect(el.querySelector('.back-arrow')).toBeNull();
    expect(headline().classList.contains('back-button')).toBe(false);

    fixture.componentInstance.back.set(true);
    fixture.detectChanges();
    headline().click();
    expect(fixture.componentInstance.backs).toBe(1);
    expect(el.querySelector('.back-arrow')).not.toBeNull();
    expect(headline().classList.contains('back-button')).toBe(true);
  });

  it('translates the headline unless told not to and hides it when empty', () => {
    const { fixture, el } = render();
    expect(el.querySelector('.headline-text')!.textContent).toBe('Tournaments');
    expect(el.querySelector('.sub-headline')!.textContent).toBe('all of them');
    fixture.componentInstance.raw.set(true);
    fixture.detectChanges();
    expect(el.querySelector('.headline-text')!.textContent).toBe('HEAD');
    fixture.componentInstance.headline.set('');
    fixture.detectChanges();
    expect(el.querySelector('h1')).toBeNull();
    expect(el.querySelector('.zel-header-main .body')).not.toBeNull();
  });

  it('shows a link per visible item and recomputes when the items change', () => {
    const { fixture, el } = render();
    expect(el.querySelector('.nav-row')).toBeNull();
    fixture.componentInstance.items.set([
      { link: '/a', label: 'NAV_A' },
      { link: '/b', label: 'NAV_B', hidden: true },
    ]);
    fixture.detectChanges();
    const links = Array.from(el.querySelectorAll<HTMLAnchorElement>('.nav-link'));
    expect(links.map((a) => [a.textContent, a.getAttribute('href')])).toEqual([['First', '/a']]);
    fixture.componentInstance.items.set([{ link: '/b', label: 'NAV_B' }]);
    fixture.detectChanges();
    expect(Array.from(el.querySelectorAll('.nav-link')).map((a) => a.textContent)).toEqual(['Second']);
  });
});

describe('zel-gravatar-icon', () => {
  it('draws the same picture for the same seed, another for another, none for an empty seed', () => {
    const a = avatarDataUri('ann@example.org');
    expect(a.startsWith('data:image/svg+xml')).toBe(true);
    expect(avatarDataUri('ann@example.org')).toBe(a);
    expect(avatarDataUri('bob@example.org')).not.toBe(a);
    expect(avatarDataUri('')).toBe('');
  });

  it('redraws when the seed changes and draws nothing for an empty one', () => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    const fixture = TestBed.createComponent(GravatarIconComponent);
    const el = fixture.nativeElement as HTMLElement;
    fixture.componentRef.setInput('seed', 'ann@example.org');
    fixture.detectChanges();
    expect(el.querySelector('img')!.getAttribute('src')).toBe(avatarDataUri('ann@example.org'));
    fixture.componentRef.setInput('seed', 'bob@example.org');
    fixture.detectChanges();
    expect(el.querySelector('img')!.getAttribute('src')).toBe(avatarDataUri('bob@example.org'));
    fixture.componentRef.setInput('seed', '');
    fixture.detectChanges();
    expect(el.querySelector('img')).toBeNull();
  });
});

describe('app-sidebar', () => {
  function render(sport: string) {
    const session = new FakeSession();
    const report = { openReport: vi.fn() };
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        provideRouter([]),
        { provide: FrameSession, useValue: session },
        { provide: SportService, useValue: { value: sport } },
        { provide: AppConfigService, useValue: { getAppName: () => 'Boulvia' } },
        { provide: ZEL_ERROR_REPORT_HANDLER, useValue: report },
      ],
    });
    useKitTexts({ en: accountTexts });
    const fixture = TestBed.createComponent(SidebarComponent);
    fixture.detectChanges();
    return { fixture, session, report, el: fixture.nativeElement as HTMLElement };
  }

  it.each([
    { sport: 'table_soccer', wordmark: true },
    { sport: 'petanque', wordmark: false },
  ])('shows the wordmark only for table soccer ($sport)', ({ sport, wordmark }) => {
    const { el } = render(sport);
    expect(el.querySelector('.logo mv-logo') !== null).toBe(wordmark);
    const logo = el.querySelector('.logo zel-theme-image img');
    expect(logo !== null).toBe(!wordmark);
    if (logo) expect(logo.getAttribute('alt')).toBe('Boulvia');
  });

  it('signed out: a person item that opens the sign-in dialog, no avatar', () => {
    const { el, session } = render('table_soccer');
    expect(el.querySelector('zel-gravatar-icon')).toBeNull();
    el.querySelector<HTMLButtonElement>('.login-item button')!.click();
    expect(session.openLogin).toHaveBeenCalledTimes(1);
  });

  it('signed in: the avatar of the address and a menu whose entry signs out', async () => {
    const { fixture, el, session } = render('table_soccer');
    session.current.set({ email: 'ann@example.org' });
    fixture.detectChanges();
    expect(el.querySelector('.login-item')).toBeNull();
    const avatar = el.querySelector<HTMLElement>('zel-gravatar-icon img')!;
    expect(avatar.getAttribute('src')).toBe(avatarDataUri('ann@example.org'));
    el.querySelector<HTMLButtonElement>('.avatar-button')!.click();
    fixture.detectChanges();
    const entry = await vi.waitFor(() => {
      const found = document.querySelector<HTMLButtonElement>('.user-menu-item');
      expect(found).not.toBeNull();
      return found!;
    });
    expect(entry.textContent).toContain('Sign out');
    entry.click();
    expect(session.logout).toHaveBeenCalledTimes(1);
  });

  it('the report item opens the problem report', () => {
    const { el, report } = render('table_soccer');
    el.querySelector<HTMLButtonElement>('.report-item button')!.click();
    expect(report.openReport).toHaveBeenCalledTimes(1);
    expect(el.querySelector('.report-item button')!.classList.contains('active')).toBe(false);
  });
});

@Component({
  imports: [SidebarComponent, SidebarItemComponent, SidebarHighlightItemComponent, SidebarHighlightSeparatorComponent],
  template: `<div (click)="outer = outer + 1">
    <app-sidebar>
      <app-sidebar-item sidebar-item icon="trophy" [active]="true" (click)="items = items + 1" />
      <!-- One root element per block, so each reaches its slot. -->
      @if (highlight()) {
        <app-sidebar-highlight-item
          highlight-item
          icon="groups"
          [active]="false"
          (click)="highlights = highlights + 1"
        />
      }
      @if (highlight()) {
        <app-sidebar-highlight-separator highlight-item />
      }
      <p class="page">page</p>
    </app-sidebar>
  </div>`,
})
class SidebarHost {
  readonly highlight = signal(false);
  outer = 0;
  items = 0;
  highlights = 0;
}

describe('sidebar items', () => {
  it('places the projected items, emits each click once and keeps it from the page', () => {
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        provideRouter([]),
        { provide: SportService, useValue: { value: 'table_soccer' } },
        { provide: AppConfigService, useValue: { getAppName: () => 'Morvalen' } },
      ],
    });
    useKitTexts({ en: accountTexts });
    const fixture = TestBed.createComponent(SidebarHost);
    fixture.detectChanges();
    const el = fixture.nativeElement as HTMLElement;
    const host = fixture.componentInstance;
    expect(el.querySelector('.items app-sidebar-item button')!.classList.contains('active')).toBe(true);
    expect(el.querySelector('.highlight')!.childElementCount).toBe(0);
    expect(el.querySelector('.app-sidebar-content .page')).not.toBeNull();

    el.querySelector<HTMLButtonElement>('.items app-sidebar-item button')!.click();
    expect([host.items, host.outer]).toEqual([1, 0]);

    host.highlight.set(true);
    fixture.detectChanges();
    const highlight = el.querySelector('.highlight')!;
    expect(Array.from(highlight.children).map((c) => c.tagName.toLowerCase())).toEqual([
      'app-sidebar-highlight-item',
      'app-sidebar-highlight-separator',
    ]);
    highlight.querySelector<HTMLButtonElement>('button')!.click();
    expect([host.highlights, host.outer]).toEqual([1, 0]);
  });
});
