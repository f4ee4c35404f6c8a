import { ApplicationRef, Component, ElementRef, InjectionToken, inject, input, signal, viewChild } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { TranslateService } from '@ngx-translate/core';
import { readFileSync, readdirSync } from 'node:fs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppConfigPort, ThemePort } from '../setup/ports';
import { FakeAppConfig, FakeTheme, provideKitTesting, useKitTexts } from '../testing/kit-testing';
import { ZelCounterBadge, ZelProgressBar, ZelStateTag, counterOf, progressPercent } from './badges';
import { MODE_ICON_VIEW_BOX, ZelCircleModeIcon, ZelThemeImage } from './images';
import { ZelMarkdown, renderMarkdown } from './markdown';
import {
  EntryNameDrawer,
  type EntryNameIds,
  ZelEntryNamePlaceholder,
  ZelEntryNameTemplate,
  ZelGroupName,
  ZelRoundName,
  provideEntryNameTemplate,
} from './name-widgets';
import { disciplineDisplayName, translateRoundName } from './names';
import { AppLogger } from '@zel/engine';

describe('name functions', () => {
  it.each([
    [{ shortName: 'D', name: 'Doubles' }, '[D] Doubles'],
    [{ shortName: 'D', name: '' }, '[D]'],
    [{ name: 'Doubles' }, 'Doubles'],
    [null, ''],
  ])('disciplineDisplayName(%j) is %j', (discipline, text) => expect(disciplineDisplayName(discipline)).toBe(text));

  it('translateRoundName uses the round name key, else "Round {index}" (short forms with SHORT_)', () => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    const translate = useKitTexts({ en: { FINALS: 'Final {denominator}', SHORT_FINALS: 'F{denominator}' } });
    expect(translateRoundName(translate, { index: 2 })).toBe('Round 3');
    expect(translateRoundName(translate, { index: 2 }, { short: true })).toBe('3');
    expect(translateRoundName(translate, { index: 0, name: 'FINALS', nameParams: { denominator: 2 } })).toBe('Final 2');
    expect(
      translateRoundName(translate, { index: 0, name: 'FINALS', nameParams: { denominator: 2 } }, { short: true }),
    ).toBe('F2');
  });
});

describe('counters and progress', () => {
  it.each([
    ['3 + 4', 7],
    [5, 5],
    ['', 0],
  ])('counter of %j is %i', (value, counter) => expect(counterOf(value)).toBe(counter));

  it.each([
    [5, 10, 50],
    [20, 10, 100],
    [3, 0, 0],
    [3, -2, 0],
  ])('%i of %i fills %i %%', (current, max, percent) => expect(progressPercent(current, max)).toBe(percent));
});

@Component({
  imports: [ZelCounterBadge, ZelProgressBar, ZelStateTag, ZelRoundName, ZelGroupName, ZelMarkdown],
  template: `
    <zel-counter-badge [value]="badge()" />
    <zel-progress-bar [max]="0" [current]="4" />
    <zel-state-tag state="running" />
    <zel-round-name [round]="{ index: 4 }" />
    <zel-group-name [group]="{ order: 1 }" />
    <zel-markdown [text]="markdown()" [doTranslate]="translateMarkdown()" [translateParams]="{ name: 'Ann' }" />
  `,
})
class WidgetHost {
  readonly badge = signal<number | string>('3 + 4');
  readonly markdown = signal<string | undefined>('TEST-MD');
  readonly translateMarkdown = signal(true);
}

describe('small widgets', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    useKitTexts({
      en: { 'TEST-MD': 'Hello **{name}**', 'COMMON-TOURNAMENT_STATE-running': 'Running' },
      de: { 'TEST-MD': 'Hallo **{name}**' },
    });
  });

  async function mount() {
    const fixture = TestBed.createComponent(WidgetHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    return { fixture, root, q: (s: string) => root.querySelector(s) as HTMLElement };
  }

  it('shows the badge value unchanged and pulses when the counter changes', async () => {
    const { fixture, q } = await mount();
    const badge = fixture.debugElement.query((d) => d.name === 'zel-counter-badge')
      .componentInstance as ZelCounterBadge;
    expect(q('zel-counter-badge').textContent).toBe('3 + 4');
    expect(badge.pulses).toBe(0);
    fixture.componentInstance.badge.set('3 + 5');
    await fixture.whenStable();
    expect(q('zel-counter-badge').textContent).toBe('3 + 5');
    expect(badge.pulses).toBe(1);
    fixture.componentInstance.badge.set(8);
    await fixture.whenStable();
    expect(badge.pulses).toBe(1);
  });

  it('draws an empty bar for max 0, the state pill, round and group names', async () => {
    const { q } = await mount();
    expect(q('.zel-progress-fill').style.width).toBe('0%');
    expect(q('zel-state-tag').classList.contains('green')).toBe(true);
    expect(q('zel-state-tag').textContent).toBe('Running');
    expect(q('zel-round-name').textContent).toBe('Round 5');
    expect(q('zel-group-name').textContent).toBe('Group 2');
  });

  it('renders translated markdown and follows the language', async () => {
    const { fixture, q } = await mount();
    expect(q('zel-markdown').innerHTML).toBe('<p>Hello <strong>Ann</strong></p>\n');
    TestBed.inject(TranslateService).use('de');
    await fixture.whenStable();
    expect(q('zel-markdown').innerHTML).toBe('<p>Hallo <strong>Ann</strong></p>\n');
    fixture.componentInstance.markdown.set(undefined);
    await fixture.whenStable();
    expect(q('zel-markdown').innerHTML).toBe('');
  });

  it('keeps formatting and safe links but drops scripts, event attributes and script addresses', async () => {
    const { fixture, q } = await mount();
    fixture.componentInstance.translateMarkdown.set(false);
    fixture.componentInstance.markdown.set(
      'Hi <script>window.hacked = 1</script><img src="x.png" onerror="window.hacked = 2">\n' +
        '[site](https://example.org "Home") [bad](javascript:alert(1)) [plain](/list)',
    );
    await fixture.whenStable();
    const html = q('zel-markdown').innerHTML;
    expect(html).not.toContain('script');
    expect(html).not.toContain('onerror');
    expect(html).not.toContain('javascript:');
    expect((window as { hacked?: number }).hacked).toBeUndefined();
    const links = Array.from(q('zel-markdown').querySelectorAll('a'));
    expect(links.map((a) => [a.getAttribute('href'), a.target, a.rel, a.title])).toEqual([
      ['https://example.org', '_blank', 'noopener noreferrer', 'Home'],
      ['/list', '_blank', 'noopener noreferrer', 'plain'],
    ]);
    expect(html).toContain('<br>');
    expect(q('zel-markdown').textContent).toContain('bad');
  });

  it.each([
    ['a\nb', '<p>a<br>\nb</p>\n'],
    ['a\n\nb', '<p>a</p>\n<p>b</p>\n'],
    ['', ''],
  ])('renderMarkdown(%j)', (text, html) => expect(renderMarkdown(text)).toBe(html));
});

@Component({
  imports: [ZelThemeImage, ZelCircleModeIcon],
  template: `
    <zel-theme-image id="known" imageId="logoSmall" />
    <zel-theme-image id="unknown" imageId="nope" />
    <zel-circle-mode-icon id="swiss" modeName="swiss" [size]="50" />
    <zel-circle-mode-icon id="none" modeName="unknown" [size]="50" />
  `,
})
class ImageHost {}

describe('images and mode icons', () => {
  beforeEach(() => TestBed.configureTestingModule({ providers: provideKitTesting() }));
  afterEach(() => vi.restoreAllMocks());

  it('follows dark mode, logs an unknown id and shows nothing for it', async () => {
    const warn = vi.fn();
    vi.spyOn(AppLogger, 'get').mockReturnValue({ warn } as unknown as ReturnType<typeof AppLogger.get>);
    const fixture = TestBed.createComponent(ImageHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const img = () => root.querySelector('#known img') as HTMLImageElement;
    expect(img().getAttribute('src')).toBe('/light.svg');
    expect(img().alt).toBe('Logo');
    (TestBed.inject(ThemePort) as FakeTheme).setDarkMode(true);
    await fixture.whenStable();
    expect(img().getAttribute('src')).toBe('/dark.svg');
    expect(root.querySelector('#unknown img')).toBeNull();
    expect(warn).toHaveBeenCalledWith('Error getting image url for key:', 'nope');
    expect(AppLogger.get).toHaveBeenCalledWith('ThemeImageComponent');
  });

  it('draws the mode icon in a circle of its colour, nothing for an unknown mode', async () => {
    const fixture = TestBed.createComponent(ImageHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const circle = root.querySelector('#swiss .zel-circle-mode-icon-circle') as HTMLElement;
    expect(circle.classList.contains('bg-modi-green')).toBe(true);
    expect(circle.style.width).toBe('50px');
    expect((circle.querySelector('zel-mode-icon') as HTMLElement).style.width).toBe('40px');
    expect(circle.querySelector('use')?.getAttribute('href')).toBe('shared-assets/img/modes/swiss.svg#icon');
    // the symbol is drawn in the view box of its own file, so it fills the square, centred
    expect(circle.querySelector('svg')?.getAttribute('viewBox')).toBe(MODE_ICON_VIEW_BOX);
    expect(root.querySelector('#none')!.children.length).toBe(0);
    expect(TestBed.inject(AppConfigPort)).toBeInstanceOf(FakeAppConfig);
  });
});

/** Stands where a name is drawn: a name sees the services of the place that draws it. */
const PLACE = new InjectionToken<string>('Place');

@Component({
  selector: 'test-entry-name',
  template: '{{ entryId() }}|{{ vertical() }}|{{ disciplineId() }}|{{ place }}',
})
class FakeEntryName {
  static made = 0;
  readonly entryId = input<EntryNameIds>();
  readonly vertical = input(false);
  readonly disciplineId = input<string>();
  protected readonly place = inject(PLACE, { optional: true }) ?? 'none';

  constructor() {
    FakeEntryName.made++;
  }
}

@Component({
  imports: [FakeEntryName, ZelEntryNameTemplate],
  template: `
    <ng-template zelEntryNameTemplate let-name>
      <test-entry-name [entryId]="name.entryId()" [vertical]="name.vertical()" [disciplineId]="name.disciplineId()" />
    </ng-template>
  `,
})
class FakeEntryNames {
  static made = 0;
  readonly nameTemplate = viewChild.required(ZelEntryNameTemplate);

  constructor() {
    FakeEntryNames.made++;
  }
}

/** A host whose template is missing: its required query fails when read. */
@Component({ template: '' })
class BrokenEntryNames {
  readonly nameTemplate = viewChild.required(ZelEntryNameTemplate);
}

@Component({
  imports: [ZelEntryNamePlaceholder],
  providers: [{ provide: PLACE, useValue: 'host' }],
  template: `<zel-entry-name-placeholder [entryId]="entryId()" [vertical]="true" disciplineId="d1" />`,
})
class NameHost {
  readonly entryId = signal<EntryNameIds>('e1');
}

describe('name widgets', () => {
  const nameOf = (fixture: { nativeElement: unknown }) =>
    (fixture.nativeElement as HTMLElement).querySelector('zel-entry-name-placeholder + test-entry-name')?.textContent;

  beforeEach(() => {
    FakeEntryName.made = 0;
    FakeEntryNames.made = 0;
  });

  it("draws the window's entry-name template with the inputs and the services of the place", async () => {
    TestBed.configureTestingModule({
      providers: [...provideKitTesting(), provideEntryNameTemplate(FakeEntryNames)],
    });
    const fixture = TestBed.createComponent(NameHost);
    const other = TestBed.createComponent(NameHost);
    await fixture.whenStable();
    await other.whenStable();
    expect(nameOf(fixture)).toBe('e1|true|d1|host');
    fixture.componentInstance.entryId.set(['e2', null]);
    await fixture.whenStable();
    expect(nameOf(fixture)).toBe('e2,|true|d1|host');
    expect(nameOf(other)).toBe('e1|true|d1|host');
    // one template for every name
    expect([FakeEntryNames.made, FakeEntryName.made]).toEqual([1, 2]);
  });

  it('draws nothing where no entry names are provided', async () => {
    TestBed.configureTestingModule({ providers: [...provideKitTesting()] });
    const fixture = TestBed.createComponent(NameHost);
    await fixture.whenStable();
    expect((fixture.nativeElement as HTMLElement).textContent).toBe('');
  });

  it('loads the template once through a provided loader and draws later names at once', async () => {
    let answer: (host: typeof FakeEntryNames) => void = () => undefined;
    const loader = vi.fn(() => new Promise<typeof FakeEntryNames>((resolve) => (answer = resolve)));
    TestBed.configureTestingModule({
      providers: [...provideKitTesting(), provideEntryNameTemplate(loader)],
    });
    const first = TestBed.createComponent(NameHost);
    const early = TestBed.createComponent(NameHost);
    await first.whenStable();
    expect(nameOf(first)).toBeUndefined();
    // placeholders drawn before the template arrived wait for the same load
    expect(loader).toHaveBeenCalledTimes(1);
    answer(FakeEntryNames);
    await vi.waitFor(() => {
      first.detectChanges();
      early.detectChanges();
      expect(nameOf(first)).toBe('e1|true|d1|host');
      expect(nameOf(early)).toBe('e1|true|d1|host');
    }, 10_000);
    first.componentInstance.entryId.set('e2');
    await first.whenStable();
    expect(nameOf(first)).toBe('e2|true|d1|host');
    const second = TestBed.createComponent(NameHost);
    await second.whenStable();
    expect(nameOf(second)).toBe('e1|true|d1|host');
    expect(loader).toHaveBeenCalledTimes(1);
    expect(FakeEntryNames.made).toBe(1);
  });

  it('draws nothing when the placeholder is gone before the template arrives', async () => {
    let answer: (host: typeof FakeEntryNames) => void = () => undefined;
    TestBed.configureTestingModule({
      providers: [...provideKitTesting(), provideEntryNameTemplate(() => new Promise((resolve) => (answer = resolve)))],
    });
    const gone = TestBed.createComponent(NameHost);
    const kept = TestBed.createComponent(NameHost);
    await gone.whenStable();
    gone.destroy();
    answer(FakeEntryNames);
    await vi.waitFor(() => {
      kept.detectChanges();
      expect(nameOf(kept)).toBe('e1|true|d1|host');
    }, 10_000);
    // the kept placeholder's name only: none for the one destroyed
    expect(FakeEntryName.made).toBe(1);
  });

  it.each([
    ['the load fails', () => Promise.reject(new Error('offline'))],
    ['the loaded host has no template', () => Promise.resolve(BrokenEntryNames)],
  ])('tries again with the next placeholder when %s', async (_case, first: () => Promise<unknown>) => {
    const loader = vi
      .fn<() => Promise<typeof FakeEntryNames>>()
      .mockImplementationOnce(first as () => Promise<typeof FakeEntryNames>)
      .mockResolvedValue(FakeEntryNames);
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    TestBed.configureTestingModule({
      providers: [...provideKitTesting(), provideEntryNameTemplate(loader)],
    });
    const failed = TestBed.createComponent(NameHost);
    await vi.waitFor(() =>
      expect(errors).toHaveBeenCalledWith('The entry-name template did not load', expect.any(Error)),
    );
    expect(nameOf(failed)).toBeUndefined();
    const next = TestBed.createComponent(NameHost);
    await vi.waitFor(() => {
      next.detectChanges();
      expect(nameOf(next)).toBe('e1|true|d1|host');
    }, 10_000);
    expect(loader).toHaveBeenCalledTimes(2);
    errors.mockRestore();
  });
});

/** A view that builds its own elements and draws names into them. */
@Component({
  selector: 'test-drawn-names',
  providers: [{ provide: PLACE, useValue: 'drawer' }],
  template: '',
})
class DrawnNames {
  readonly names = new EntryNameDrawer();
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;

  /** A new holder element at the end of the view's element. */
  holder(): HTMLElement {
    return this.host.appendChild(document.createElement('div'));
  }
}

describe('names drawn into built elements', () => {
  const texts = (fixture: { nativeElement: unknown }) =>
    Array.from((fixture.nativeElement as HTMLElement).querySelectorAll('div')).map((holder) => holder.textContent);

  beforeEach(() => {
    FakeEntryName.made = 0;
  });

  it("draws with the window's template and the place's services, follows updates, and ends with its view", async () => {
    TestBed.configureTestingModule({ providers: [...provideKitTesting(), provideEntryNameTemplate(FakeEntryNames)] });
    const views = TestBed.inject(ApplicationRef);
    const fixture = TestBed.createComponent(DrawnNames);
    await fixture.whenStable();
    const before = views.viewCount;
    const drawer = fixture.componentInstance;
    const first = drawer.names.draw(drawer.holder(), 'e1', undefined);
    const second = drawer.names.draw(drawer.holder(), ['e2', 'e3'], undefined, false);
    // drawn at once: a view that builds its boxes shows their names in the same pass
    expect(texts(fixture)).toEqual(['e1|true||drawer', 'e2,e3|false||drawer']);
    first.update(['e4', null], { _id: 'm1' });
    await fixture.whenStable();
    expect(texts(fixture)).toEqual(['e4,|true||drawer', 'e2,e3|false||drawer']);
    expect(views.viewCount).toBe(before + 2);
    second.remove();
    expect(texts(fixture)).toEqual(['e4,|true||drawer', '']);
    expect(views.viewCount).toBe(before + 1);
    fixture.destroy();
    expect(views.viewCount).toBe(before);
  });

  it('draws names asked for before the template arrives once it is there, and none of those removed', async () => {
    let answer: (host: typeof FakeEntryNames) => void = () => undefined;
    TestBed.configureTestingModule({
      providers: [...provideKitTesting(), provideEntryNameTemplate(() => new Promise((resolve) => (answer = resolve)))],
    });
    const fixture = TestBed.createComponent(DrawnNames);
    await fixture.whenStable();
    const drawer = fixture.componentInstance;
    drawer.names.draw(drawer.holder(), 'e1', undefined);
    drawer.names.draw(drawer.holder(), 'e2', undefined).remove();
    expect(texts(fixture)).toEqual(['', '']);
    answer(FakeEntryNames);
    await vi.waitFor(() => expect(texts(fixture)).toEqual(['e1|true||drawer', '']), 10_000);
    expect(FakeEntryName.made).toBe(1);
  });

  it('draws nothing where no entry names are provided', async () => {
    TestBed.configureTestingModule({ providers: [...provideKitTesting()] });
    const fixture = TestBed.createComponent(DrawnNames);
    const drawer = fixture.componentInstance;
    drawer.names.draw(drawer.holder(), 'e1', undefined).update('e2', undefined);
    await fixture.whenStable();
    expect(texts(fixture)).toEqual(['']);
  });
});

describe('mode icon files', () => {
  const files = [
    ...readdirSync('../shared-assets/img/modes').map((name) => `../shared-assets/img/modes/${name}`),
    '../shared-assets/0/app-configurations/petanque/img/modes/monster-dyp.svg',
  ];
  it.each(files)('%s draws its symbol "icon" in the view box the kit uses', (path) => {
    const text = readFileSync(path, 'utf8');
    expect(text).toContain('<g id="icon">');
    expect(/viewBox="([^"]+)"/.exec(text)?.[1]).toBe(MODE_ICON_VIEW_BOX);
  });
});
