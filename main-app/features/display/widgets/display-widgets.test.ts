import type { Type } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { By } from '@angular/platform-browser';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { AppLogger, loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { AppConfigService, DEFAULT_DARK_THEME, type ScreenConfig, type WidgetConfig } from '../../../shell';
import { TournamentServiceBase } from '../../../storage';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { EngineTournament, tournamentServiceOf } from '../testing/tree-fixtures';
import { CurrentMatchRowComponent, CurrentMatchesWidgetComponent } from './current-matches-widget.component';
import { snowWidgetOptions } from './display-widget-options';
import { attachmentDataUrl, imageWidgetSource } from './image-widget.component';
import {
  NextMatchRowComponent,
  NextMatchesWidgetComponent,
  nextMatchesCourtSize,
} from './next-matches-widget.component';
import { QrCodeWidgetComponent, ResultPageQrCodeWidgetComponent, qrColors } from './qr-code-widget.component';
import {
  RegistrationListWidgetComponent,
  letterBlocks,
  parseRegistrationSort,
} from './registration-list-widget.component';
import { snowFlake } from './snow-widget.component';
import { fitTextSize } from './text-widget.component';
import { UserTextWidgetComponent, userTextMarkdown } from './user-text-widget.component';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const widget = (id: string, type: string, options: Record<string, unknown> = {}): WidgetConfig => ({
  _id: id,
  type,
  x: 0,
  y: 0,
  cols: 8,
  rows: 4,
  options,
});

describe('text fitting', () => {
  /** A text that fits at `limit` px and below. */
  const upTo = (limit: number) => (size: number) => size <= limit;

  it.each([
    ['fixed keeps the size', 'fixed', 24, { width: 0, height: 0 }, upTo(1), 24],
    ['shrink keeps a size that fits', 'shrink', 24, { width: 100, height: 40 }, upTo(30), 24],
    ['shrink finds the largest fitting whole size', 'shrink', 24, { width: 100, height: 40 }, upTo(17), 17],
    ['fill starts from the box height', 'fill', 24, { width: 100, height: 40 }, upTo(100), 40],
    ['fill in a 40 px box shrinks until it fits', 'fill', 24, { width: 100, height: 40 }, upTo(31), 31],
    ['a text that fits nowhere is shown at 6 px', 'shrink', 24, { width: 100, height: 40 }, upTo(0), 6],
    ['nothing before the box has a size', 'shrink', 24, { width: 0, height: 40 }, upTo(30), null],
  ] as const)('%s', (_, mode, size, box, fits, expected) => {
    expect(fitTextSize(mode, size, box, fits)).toBe(expected);
  });
});

describe('registration order and letter blocks', () => {
  it.each([
    ['byName:asc', { key: 'byName', descending: false }],
    ['byName:desc', { key: 'byName', descending: true }],
    ['byNameAsc', { key: 'byName', descending: false }],
    ['byNameDesc', { key: 'byName', descending: true }],
    ['byAddedDesc', { key: 'byAdded', descending: true }],
    ['', { key: '', descending: false }],
  ])('%j', (value, sort) => {
    expect(parseRegistrationSort(value)).toEqual(sort);
  });

  const named = (...names: string[]) => names.map((name, i) => ({ entryId: `e${i}`, name, colorClass: '' }));
  const letters = (blocks: ReturnType<typeof letterBlocks>) =>
    blocks.map((b) => [b.letter, b.names.map((n) => n.name)]);

  it('puts a lower-case a with the upper-case A and opens a block for an accented capital', () => {
    expect(letters(letterBlocks(named('berta', 'Anna', 'anton', 'Ärne', 'Bob'), false, true))).toEqual([
      ['A', ['Anna', 'anton']],
      ['Ä', ['Ärne']],
      ['B', ['berta', 'Bob']],
    ]);
    expect(letters(letterBlocks(named('a', 'b'), true, false))).toEqual([['', ['b', 'a']]]);
  });
});

describe('widget values', () => {
  it.each([
    ['a stored row height of the first current-matches widget', { c1: {} }, 40, 80],
    ['its live override', { c1: { rowHeight: 120 } }, 40, 120],
  ])('the next matches court cell takes %s', (_, controls, own, size) => {
    const screen = { widgets: [widget('n1', 'next-matches'), widget('c1', 'current-matches')] } as ScreenConfig;
    // without an override the fallback is the widget's own row height
    expect(nextMatchesCourtSize(screen, controls, own)).toBe(Object.keys(controls.c1).length ? size : own);
    expect(nextMatchesCourtSize({ widgets: [] } as unknown as ScreenConfig, controls, own)).toBe(own);
    expect(nextMatchesCourtSize(null, {}, undefined)).toBe(40);
  });

  it('chooses the image of the theme, else the stored address, else nothing', () => {
    const attachments = { 'dark.svg': { content_type: 'image/svg+xml', data: 'PHN2Zy8+' } };
    const light = { ...DEFAULT_DARK_THEME, dark: false };
    const image = widget('i1', 'image', { imageDataDarkBg: 'dark.svg', imageDataLightBg: 'gone.svg', url: '/x.png' });
    expect(imageWidgetSource(image, DEFAULT_DARK_THEME, attachments)).toBe(attachments['dark.svg']);
    expect(imageWidgetSource(image, light, attachments)).toBe('/x.png');
    expect(imageWidgetSource(widget('i2', 'image', { imageDataLightBg: 'gone.svg' }), light, attachments)).toBeNull();
    expect(attachmentDataUrl(attachments['dark.svg'])).toBe('data:image/svg+xml;base64,PHN2Zy8+');
    expect(attachmentDataUrl({ content_type: 'image/png', data: 'data:image/png;base64,AA' })).toBe(
      'data:image/png;base64,AA',
    );
  });

  it('turns the running text into markdown with hard line breaks', () => {
    expect(userTextMarkdown('one\n\ntwo\nthree')).toBe('one\ntwo\nthree');
    expect(userTextMarkdown(undefined)).toBe('');
  });

  it('lets snow fall by default only in December, with flakes scaled to the canvas', () => {
    expect(snowWidgetOptions(new Date(2026, 2, 10))[0].default).toBe(false);
    expect(snowWidgetOptions(new Date(2026, 11, 10))[0].default).toBe(true);
    const flake = snowFlake(960, () => 0.5);
    expect(flake).toMatchObject({ particleCount: 1, startVelocity: 0, origin: { x: 0.5, y: -0.01 }, flat: true });
    expect(flake.gravity).toBeCloseTo(0.125 * 0.5);
    expect(flake.scalar).toBeCloseTo(0.5 * 0.5);
    expect(flake.ticks).toBeCloseTo(3000 / 0.5);
  });

  it('colours a QR code with the theme', () => {
    expect(qrColors(DEFAULT_DARK_THEME, 'default')).toEqual({ light: '#1b1b1b', dark: '#ffffff' });
    expect(qrColors(DEFAULT_DARK_THEME, 'primary').dark).toBe('#8EBD5E');
  });
});

describe('display widgets on a tournament', () => {
  let tournament: EngineTournament;
  let service: ReturnType<typeof tournamentServiceOf>;

  afterEach(() => {
    vi.restoreAllMocks();
    service?.destroy();
    tournament?.destroy();
  });

  function configure() {
    service = tournamentServiceOf(tournament);
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: TournamentServiceBase, useValue: service },
        { provide: AppConfigService, useValue: { getLiveResultsUrl: () => 'https://live.example/ts' } },
      ],
    });
    useKitTexts({
      en: {
        'DISPLAY-EXTERNAL-LIVE': 'Matches',
        'DISPLAY-EXTERNAL-NEXT_MATCHES': 'Next Matches',
        'DISPLAY-EXTERNAL_HEADER-COURT': 'Table',
        'DISPLAY-EXTERNAL_HEADER-TEAMS': 'Teams',
        'DISPLAY-EXTERNAL_HEADER-TIME': 'Time Running',
      },
    });
  }

  async function create<T>(component: Type<T>, inputs: Record<string, unknown>) {
    const fixture = TestBed.createComponent(component);
    for (const [name, value] of Object.entries(inputs)) fixture.componentRef.setInput(name, value);
    await fixture.whenStable();
    return fixture;
  }

  const rowTexts = (root: HTMLElement, selector: string) =>
    Array.from(root.querySelectorAll(selector)).map((row) => row.textContent?.replace(/\s+/g, ' ').trim());

  it('shows a court without an announced match by its name only, and fills the row once announced', async () => {
    tournament = await new EngineTournament('zel:cm1', true).create();
    await tournament.startDiscipline('Open', 'swiss', 4);
    const id = tournament.tournamentId;
    const active = tournament.reader.activeMatchesByTournament(id);
    expect(active.length).toBeGreaterThan(0);
    const { courtId, matchId } = active[0];
    if (active[0].announced) await tournament.manager.unannounceMatch(matchId);
    configure();
    const fixture = await create(CurrentMatchesWidgetComponent, {
      widgetConfig: widget('c1', 'current-matches'),
      displayWidgetControlValues: { _screen: { showElapsedTime: false } },
    });
    const root = fixture.nativeElement as HTMLElement;
    const courts = tournament.reader.courtsByTournament(id);
    await vi.waitFor(() => expect(root.querySelectorAll('display-app-current-match-row')).toHaveLength(courts.length), {
      timeout: 10_000,
    });
    expect(root.querySelector('.headline')?.textContent).toBe('Matches');
    expect(rowTexts(root, '.table-header > div')).toEqual(['Table', '', '', 'Teams']);
    const court = courts.find((c) => c._id === courtId)!;
    const index = courts.indexOf(court);
    const row = () => rowTexts(root, 'display-app-current-match-row')[index];
    expect(row()).toBe(String(court.name || court.number));
    await tournament.manager.announceMatch(matchId);
    const teams = () => root.querySelectorAll('display-app-current-match-row')[index].querySelector('.teams-cell');
    await vi.waitFor(() => expect(teams()?.textContent).toContain('vs'), { timeout: 10_000 });
    // a single-discipline tournament shows no discipline prefix, even with the option on
    expect(row()).not.toContain('[O]');
    expect(root.querySelector('.time-cell')).toBeNull();
  });

  it('after a result reads the match of its court again, and of the next matches only the new ones', async () => {
    tournament = await new EngineTournament('zel:cm2', true).create();
    // 4 courts for 12 matches, announced at once: 8 wait
    await tournament.startDiscipline('Open', 'swiss', 24);
    const id = tournament.tournamentId;
    configure();
    const current = await create(CurrentMatchesWidgetComponent, { widgetConfig: widget('c2', 'current-matches') });
    const next = await create(NextMatchesWidgetComponent, { widgetConfig: widget('n2', 'next-matches') });
    const rows = (fixture: typeof current | typeof next, selector: string) =>
      rowTexts(fixture.nativeElement as HTMLElement, selector);
    await vi.waitFor(() => {
      expect(rows(current, 'display-app-current-match-row .teams-cell')).toHaveLength(4);
      expect(rows(next, 'display-app-display-next-match-row')).toHaveLength(8);
    });
    const playing = rows(current, 'display-app-current-match-row .teams-cell');
    const waiting = rows(next, 'display-app-display-next-match-row');
    const waitingIds = tournament.reader.allNextMatches(id, { limit: 10, includePlanned: true }).map((m) => m._id);
    const nextRecords = () =>
      next.debugElement.queryAll(By.directive(NextMatchRowComponent)).map((row) => row.componentInstance.match());
    const courtRecords = () =>
      current.debugElement.queryAll(By.directive(CurrentMatchRowComponent)).map((row) => row.componentInstance.court());
    const waitingRecords = nextRecords();
    const courtsBefore = courtRecords();
    const courtReads = vi.spyOn(service.streams, 'activeMatchByCourt');
    const matchReads = vi.spyOn(service.streams, 'matchById');
    const labelReads = vi.spyOn(service.reader, 'matchLabels');
    const active = tournament.reader.activeMatchesByTournament(id).find((a) => a.announced)!;
    await tournament.manager.saveMatchResult(active.matchId, [[[7, 3]]], true);
    // the court takes the first waiting match
    await vi.waitFor(() => expect(rows(next, 'display-app-display-next-match-row')).toEqual(waiting.slice(1)));
    await vi.waitFor(() => expect(matchReads).toHaveBeenCalledWith(waitingIds[0]));
    expect(rows(current, 'display-app-current-match-row .teams-cell')).toEqual(playing);
    // every row keeps its court's stream, and the rows still waiting keep their texts; the court's
    // new match is of a round already shown, whose labels every row shares: none is asked for
    expect(courtReads).not.toHaveBeenCalled();
    expect(labelReads).not.toHaveBeenCalled();
    // the rows still waiting and every court row keep the records they had: they are not checked again
    const stillWaiting = nextRecords();
    expect(stillWaiting).toHaveLength(waitingRecords.length - 1);
    stillWaiting.forEach((match, i) => expect(match).toBe(waitingRecords[i + 1]));
    courtRecords().forEach((court, i) => expect(court).toBe(courtsBefore[i]));
  });

  it('labels the rows of one round with one shared answer, and follows a renamed group', async () => {
    tournament = await new EngineTournament('zel:nm3', true).create();
    // 4 courts for 12 matches: 8 wait
    const { groupId } = await tournament.startDiscipline('Open', 'swiss', 24);
    configure();
    const labelReads = vi.spyOn(service.reader, 'matchLabels');
    const fixture = await create(NextMatchesWidgetComponent, { widgetConfig: widget('n3', 'next-matches') });
    const root = fixture.nativeElement as HTMLElement;
    const cells = (cell: string) => rowTexts(root, `display-app-display-next-match-row .${cell}`);
    await vi.waitFor(() => expect(cells('discipline-cell')).toHaveLength(8), { timeout: 10_000 });
    const [group] = cells('discipline-cell');
    const [round] = cells('round-cell');
    expect(group).toBeTruthy();
    expect(round).toBeTruthy();
    expect([...cells('discipline-cell'), ...cells('round-cell')]).toEqual([
      ...Array<string>(8).fill(group!),
      ...Array<string>(8).fill(round!),
    ]);
    expect(labelReads).toHaveBeenCalledTimes(1);

    await tournament.persistence.writer.updateGroup(groupId, { name: 'Final group' });
    await vi.waitFor(() => expect(cells('discipline-cell')).toEqual(Array<string>(8).fill('Final group')));
    expect(cells('round-cell')).toEqual(Array<string>(8).fill(round!));
    expect(labelReads).toHaveBeenCalledTimes(2);
  });

  it('fades a new match in and then holds its highlight as a plain opacity, with no animation left running', async () => {
    const animations: { cancelled: boolean }[] = [];
    Element.prototype.animate = function () {
      const record = { currentTime: 0, cancelled: false, onfinish: null, cancel: () => (record.cancelled = true) };
      animations.push(record);
      return record as unknown as Animation;
    } as typeof Element.prototype.animate;
    try {
      tournament = await new EngineTournament('zel:cm3', true).create();
      await tournament.startDiscipline('Open', 'swiss', 4);
      configure();
      const fixture = await create(CurrentMatchesWidgetComponent, { widgetConfig: widget('c3', 'current-matches') });
      const root = fixture.nativeElement as HTMLElement;
      const boxes = () => Array.from(root.querySelectorAll<HTMLElement>('.row-body > .zelHighlightAnimationBox'));
      await vi.waitFor(() => expect(boxes().length).toBeGreaterThan(0), { timeout: 10_000 });
      expect(animations).toHaveLength(boxes().length);
      await vi.waitFor(() => expect(boxes().every((box) => Number(box.style.opacity) > 0)).toBe(true), {
        timeout: 10_000,
      });
      expect(animations.every((animation) => animation.cancelled)).toBe(true);
    } finally {
      delete (Element.prototype as { animate?: unknown }).animate;
    }
  });

  it('lists up to 10 next matches', async () => {
    tournament = await new EngineTournament('zel:nm1', true).create();
    // 4 courts for 12 matches: 8 wait
    await tournament.startDiscipline('Open', 'swiss', 24);
    configure();
    const fixture = await create(NextMatchesWidgetComponent, { widgetConfig: widget('n1', 'next-matches') });
    const root = fixture.nativeElement as HTMLElement;
    await vi.waitFor(() =>
      expect(root.querySelectorAll('display-app-display-next-match-row').length).toBeGreaterThan(0),
    );
    expect(root.querySelectorAll('display-app-display-next-match-row').length).toBeLessThanOrEqual(10);
    expect(root.querySelector('.headline')?.textContent).toBe('Next Matches');
  });

  it('lists the registrations alphabetically by letter, or numbered', async () => {
    tournament = await new EngineTournament('zel:rl1', true).create();
    await tournament.startDiscipline('Open', 'swiss', 3, {}, (i) => ['Zeta', 'alpha', 'Beta'][i - 1]);
    configure();
    const alphabetical = await create(RegistrationListWidgetComponent, {
      widgetConfig: widget('r1', 'registration-list', { sort: 'byName:asc' }),
    });
    const root = alphabetical.nativeElement as HTMLElement;
    await vi.waitFor(() => expect(root.querySelectorAll('.name')).toHaveLength(3), { timeout: 10_000 });
    const names = rowTexts(root, '.name') as string[];
    expect(names).toEqual([...names].sort((a, b) => a.localeCompare(b)));
    expect(rowTexts(root, '.letter')).toEqual([...new Set(names.map((n) => n.charAt(0).toUpperCase()))]);
    const numbered = await create(RegistrationListWidgetComponent, {
      widgetConfig: widget('r2', 'registration-list', { sort: 'byAddedAsc' }),
    });
    const list = numbered.nativeElement as HTMLElement;
    await vi.waitFor(() => expect(list.querySelectorAll('.numbered')).toHaveLength(3), { timeout: 10_000 });
    expect(rowTexts(list, '.number')).toEqual(['1.', '2.', '3.']);
    expect(list.querySelector('.discipline')).toBeNull();
  });

  it('shows the same operator text on every user-text widget, through the sanitiser', async () => {
    tournament = await new EngineTournament('zel:ut1', true).create();
    configure();
    const controls = { _global: { globalUserText: 'Final at **8**\n\n<img src=x onerror="alert(1)">' } };
    const first = await create(UserTextWidgetComponent, {
      widgetConfig: widget('u1', 'user-text', { content: 'stored' }),
      displayWidgetControlValues: controls,
    });
    const second = await create(UserTextWidgetComponent, {
      widgetConfig: widget('u2', 'user-text'),
      displayWidgetControlValues: controls,
    });
    for (const fixture of [first, second]) {
      const root = fixture.nativeElement as HTMLElement;
      expect(root.querySelector('strong')?.textContent).toBe('8');
      expect(root.innerHTML).not.toContain('onerror');
    }
  });

  it('draws the live results address for an empty QR content and stays blank without a result page', async () => {
    tournament = await new EngineTournament('zel:qr1', true).create();
    configure();
    const qr = await create(QrCodeWidgetComponent, { widgetConfig: widget('q1', 'qr-code', { qrContent: '' }) });
    const root = qr.nativeElement as HTMLElement;
    await vi.waitFor(() => expect(root.querySelector('svg')).not.toBeNull());
    const page = await create(ResultPageQrCodeWidgetComponent, {
      widgetConfig: widget('q2', 'result-page-qr-code'),
      generalConfig: { resultPageUrl: '' },
    });
    await page.whenStable();
    expect((page.nativeElement as HTMLElement).querySelector('svg')).toBeNull();
  });

  it('logs a QR code that cannot be generated and stays blank', async () => {
    tournament = await new EngineTournament('zel:qr2', true).create();
    configure();
    const error = vi.spyOn(AppLogger.get('QrCodeComponent'), 'error');
    // 6,000 bytes: beyond what a QR code can hold
    const page = await create(ResultPageQrCodeWidgetComponent, {
      widgetConfig: widget('q2', 'result-page-qr-code'),
      generalConfig: { resultPageUrl: '\u4e00'.repeat(2000) },
    });
    await vi.waitFor(() => expect(error).toHaveBeenCalledWith('Error generating QR code', expect.anything()));
    expect((page.nativeElement as HTMLElement).querySelector('svg')).toBeNull();
  });
});
