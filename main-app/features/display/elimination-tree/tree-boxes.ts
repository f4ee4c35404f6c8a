import { DestroyRef, Directive, ElementRef, effect, inject, input, output, signal, untracked } from '@angular/core';
import { TranslateService } from '@ngx-translate/core';
import { merge } from 'rxjs';

import type { Match, MatchSide } from '@zel/engine';
import { type DrawnEntryName, EntryNameDrawer, safeInstant } from '../../../ui-kit';

/** One side of a box as drawn. */
export interface BoxSide {
  entryId: string | string[] | null;
  /** An empty side of a bye. */
  bye: boolean;
  result: 'winner' | 'loser' | null;
  /** The right column's text for this side ("W", "L", points, "-"), or null. */
  score: string | null;
}

/** What the right column shows: one text per side, one text for the whole box, or nothing. */
export type BoxColumn =
  { kind: 'sides' } | { kind: 'text'; text: string; translate: boolean; primary: boolean } | { kind: 'empty' };

function sideId(side: MatchSide | undefined): string | string[] | null {
  if (side === null || side === undefined || side === '') return null;
  if (Array.isArray(side)) {
    const players = side.filter((p): p is string => typeof p === 'string' && p !== '');
    return players.length ? players : null;
  }
  return side;
}

/** The two sides of a match with their winner marks and right-column texts. */
export function boxSides(match: Match | null | undefined, quickEntry: boolean): BoxSide[] {
  const entries = match?.entries ?? [];
  const isBye = match?.state === 'bye';
  const winner = match?.winner;
  return [0, 1].map((index) => {
    const entryId = sideId(entries[index]);
    const decided = !isBye && (winner === 0 || winner === 1);
    const result = decided ? (winner === index ? 'winner' : 'loser') : null;
    let score: string | null = null;
    if (match?.state === 'played') {
      if (quickEntry) score = winner === index ? 'W' : 'L';
      else {
        const points = match.points?.[index];
        score = points === undefined || points === null ? '-' : String(points);
      }
    } else if (isBye && quickEntry) score = entryId ? 'W' : 'L';
    return { entryId, bye: isBye && !entryId, result, score };
  });
}

/** The right column of a box by the match's state; `courtNames` is empty while the match is on no court. */
export function boxColumn(
  match: Match | null | undefined,
  quickEntry: boolean,
  courtNames: string,
  showUnannouncedCourts: boolean,
): BoxColumn {
  switch (match?.state) {
    case 'played':
      return { kind: 'sides' };
    case 'running':
      return { kind: 'text', text: courtNames, translate: false, primary: true };
    case 'planned':
      return showUnannouncedCourts && courtNames
        ? { kind: 'text', text: courtNames, translate: false, primary: false }
        : { kind: 'text', text: 'COMMON-VS', translate: true, primary: false };
    case 'bye':
      return quickEntry ? { kind: 'sides' } : { kind: 'empty' };
    case 'skipped':
    case 'incomplete':
      return { kind: 'empty' };
    default:
      return { kind: 'text', text: 'vs', translate: false, primary: false };
  }
}

/**
 * Whether the right column of a box in this state names the match's courts. A match is on its
 * courts through the active matches: the match record keeps its courts only once played.
 */
export function showsCourts(match: Match | null | undefined, showUnannouncedCourts: boolean): boolean {
  return match?.state === 'running' || (match?.state === 'planned' && showUnannouncedCourts);
}

/** A box as its holder places it: the match, where it stands, and its marks. */
export interface PlacedBox {
  readonly match: Match;
  readonly x: number;
  readonly y: number;
  readonly clickable: boolean;
  readonly mirrored?: boolean;
  readonly numberBadge?: string;
  readonly sourceBadges?: readonly [string, string];
}

/** What every box of a holder shows alike. */
interface BoxesShown {
  width: number;
  height: number;
  quickEntry: boolean;
  showUnannouncedCourts: boolean;
  courtNames: ReadonlyMap<string, string>;
}

/** The classes of a box's side by its result. */
const SIDE_CLASS = { winner: 'side winner', loser: 'side loser', none: 'side' } as const;

const NO_COURTS: ReadonlyMap<string, string> = new Map();

/** The class of new boxes known to be in the window, drawn inside in the first pass (see the styles). */
const IN_VIEW = 'in-view';

/** A drawn box: its elements, and what was last written into them (only changes are written again). */
interface DrawnBox {
  readonly element: HTMLElement;
  readonly sides: readonly [HTMLElement, HTMLElement];
  readonly right: HTMLElement;
  placed: PlacedBox;
  className: string;
  style: string;
  matchId: string | undefined;
  state: string | undefined;
  sideClasses: [string, string];
  /** What each side holds: "name", "bye:" with its text, or "". */
  sideKeys: [string, string];
  names: [DrawnEntryName | null, DrawnEntryName | null];
  rightClass: string;
  rightKey: string;
  badgeKey: string;
  badges: HTMLElement[];
}

/** The boxes' own texts, looked up once a box shows them: most boxes of a running tree show neither. */
class BoxTexts {
  private byeText: string | undefined;
  private vsText: string | undefined;

  constructor(private readonly translate: TranslateService) {}

  get bye(): string {
    return (this.byeText ??= safeInstant(this.translate, 'COMMON-BYE'));
  }

  get vs(): string {
    return (this.vsText ??= safeInstant(this.translate, 'COMMON-VS'));
  }
}

/** The box's element with its fixed parts, cloned for each box. */
const BLANKS = new WeakMap<Document, HTMLElement>();

function blankBox(document: Document): HTMLElement {
  let blank = BLANKS.get(document);
  if (!blank) {
    blank = document.createElement('zel-elimination-tree-box');
    const names = blank.appendChild(document.createElement('div'));
    names.className = 'names';
    for (let i = 0; i < 2; i++) names.appendChild(document.createElement('div')).className = 'side';
    blank.appendChild(document.createElement('div')).className = 'right';
    BLANKS.set(document, blank);
  }
  return blank.cloneNode(true) as HTMLElement;
}

function span(document: Document, className: string, text: string): HTMLElement {
  const element = document.createElement('span');
  element.className = className;
  element.textContent = text;
  return element;
}

/**
 * The match boxes of a knock-out tree or a poule bracket, drawn into the element that holds them:
 * the two sides and, on the right, scores, courts or "vs", with a bracket's badges. A tree draws a
 * hundred boxes and more at once: they are built from one cloned element instead of a view each,
 * and written again only where they change; one listener on the holder takes their clicks. The
 * names are the window's own (see EntryNameDrawer), with their menus where the window has them.
 */
@Directive({
  selector: '[zelTreeBoxes]',
  host: { '(click)': 'clicked($event)' },
})
export class TreeBoxesDirective {
  readonly boxes = input.required<readonly PlacedBox[]>({ alias: 'zelTreeBoxes' });
  readonly boxWidth = input<number | undefined>(undefined);
  readonly boxHeight = input<number | undefined>(undefined);
  readonly quickEntry = input(false);
  readonly showUnannouncedCourts = input(false);
  /** The names of the courts each box names, by match id (see BoxCourts). */
  readonly courtNames = input(NO_COURTS);
  /** A click on a clickable box, by its match id. */
  readonly matchClicked = output<string>();

  private readonly holder = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  private readonly translate = inject(TranslateService);
  private readonly names = new EntryNameDrawer();
  private readonly drawn: DrawnBox[] = [];
  private readonly byElement = new WeakMap<Element, DrawnBox>();
  /** Counts the changes of language and texts: the boxes' own texts are written again on each. */
  private readonly texts = signal(0);

  constructor() {
    const changes = merge(
      this.translate.onLangChange,
      this.translate.onTranslationChange,
      this.translate.onFallbackLangChange,
    ).subscribe(() => this.texts.update((n) => n + 1));
    effect(() => {
      const boxes = this.boxes();
      const shown: BoxesShown = {
        width: this.boxWidth() ?? 0,
        height: this.boxHeight() ?? 0,
        quickEntry: this.quickEntry(),
        showUnannouncedCourts: this.showUnannouncedCourts(),
        courtNames: this.courtNames(),
      };
      this.texts();
      untracked(() => this.draw(boxes, shown));
    });
    inject(DestroyRef).onDestroy(() => changes.unsubscribe());
  }

  protected clicked(event: Event): void {
    const element = (event.target as Element | null)?.closest?.('zel-elimination-tree-box');
    const box = element && element.parentElement === this.holder ? this.byElement.get(element) : undefined;
    if (!box) return;
    event.stopPropagation();
    if (box.placed.clickable) this.matchClicked.emit(box.placed.match._id);
  }

  private draw(boxes: readonly PlacedBox[], shown: BoxesShown): void {
    const document = this.holder.ownerDocument;
    const texts = new BoxTexts(this.translate);
    // new boxes are put in at once, after the ones already there
    const added = document.createDocumentFragment();
    const inView = this.boxesInView(boxes.length > this.drawn.length, shown);
    const marked: HTMLElement[] = [];
    for (let i = 0; i < boxes.length; i++) {
      let box = this.drawn[i];
      const isNew = !box;
      if (!box) {
        box = this.newBox(document, boxes[i]);
        this.drawn.push(box);
        this.byElement.set(box.element, box);
        added.appendChild(box.element);
      }
      this.write(document, box, boxes[i], shown, texts);
      if (isNew && inView?.(boxes[i])) marked.push(box.element);
    }
    for (const gone of this.drawn.splice(boxes.length)) {
      for (const name of gone.names) name?.remove();
      gone.element.remove();
    }
    for (const element of marked) element.classList.add(IN_VIEW);
    if (added.firstChild) this.holder.appendChild(added);
    this.unmarkLater(marked);
  }

  /**
   * Which new boxes stand in the window, from where the holder is: those are drawn inside at once.
   * A box out of sight is skipped until it comes into view, and the browser learns which are in
   * view only after laying the boxes out, then styles and lays out those once more; boxes known to
   * be in view are drawn in the first pass. Null when there are no new boxes or no window.
   */
  private boxesInView(adding: boolean, shown: BoxesShown): ((box: PlacedBox) => boolean) | null {
    const window = this.holder.ownerDocument.defaultView;
    if (!adding || !window) return null;
    // the holder's place: it is there already, without its new boxes. The browser draws the
    // boxes near the window too, up to one and a half times its size around it.
    const rect = this.holder.getBoundingClientRect();
    const [width, height] = [window.innerWidth, window.innerHeight];
    const left = -rect.left - 1.5 * width;
    const top = -rect.top - 1.5 * height;
    const right = left + 4 * width;
    const bottom = top + 4 * height;
    return (box) => box.x < right && box.x + shown.width > left && box.y < bottom && box.y + shown.height > top;
  }

  /** After the frame that first shows them, boxes drawn at once are skipped again while out of sight. */
  private unmarkLater(marked: readonly HTMLElement[]): void {
    const window = this.holder.ownerDocument.defaultView;
    if (!marked.length || !window) return;
    const unmark = () => {
      for (const element of marked) element.classList.remove(IN_VIEW);
    };
    if (typeof window.requestAnimationFrame !== 'function') {
      setTimeout(unmark);
      return;
    }
    window.requestAnimationFrame(() => window.requestAnimationFrame(unmark));
  }

  private newBox(document: Document, placed: PlacedBox): DrawnBox {
    const element = blankBox(document);
    const names = element.firstChild as HTMLElement;
    return {
      element,
      sides: [names.firstChild as HTMLElement, names.lastChild as HTMLElement],
      right: element.lastChild as HTMLElement,
      placed,
      className: '',
      style: '',
      matchId: undefined,
      state: undefined,
      sideClasses: ['side', 'side'],
      sideKeys: ['', ''],
      names: [null, null],
      rightClass: 'right',
      rightKey: '',
      badgeKey: '|',
      badges: [],
    };
  }

  private write(document: Document, box: DrawnBox, placed: PlacedBox, shown: BoxesShown, texts: BoxTexts): void {
    box.placed = placed;
    const { match } = placed;
    const element = box.element;
    const badged = !!placed.numberBadge || !!placed.sourceBadges;
    const className =
      'zel-elimination-tree-box' +
      (placed.mirrored ? ' mirrored' : '') +
      (placed.clickable ? ' clickable' : '') +
      (badged ? ' badged' : '');
    if (className !== box.className) element.className = box.className = className;
    const style = `top:${placed.y}px;left:${placed.x}px;width:${shown.width}px;height:${shown.height}px`;
    if (style !== box.style) element.setAttribute('style', (box.style = style));
    if (match._id !== box.matchId) element.setAttribute('data-match-id', (box.matchId = match._id));
    if (match.state !== box.state) {
      box.state = match.state;
      if (match.state === undefined || match.state === null) element.removeAttribute('data-state');
      else element.setAttribute('data-state', match.state);
    }

    const sides = boxSides(match, shown.quickEntry);
    for (const i of [0, 1] as const) {
      const side = sides[i];
      const sideClass = SIDE_CLASS[side.result ?? 'none'];
      if (sideClass !== box.sideClasses[i]) box.sides[i].className = box.sideClasses[i] = sideClass;
      const key = side.entryId ? 'name' : side.bye ? 'bye:' + texts.bye : '';
      const name = box.names[i];
      if (key === box.sideKeys[i]) {
        if (name) name.update(side.entryId, match);
        continue;
      }
      box.sideKeys[i] = key;
      name?.remove();
      box.names[i] = null;
      box.sides[i].replaceChildren();
      if (side.entryId) box.names[i] = this.names.draw(box.sides[i], side.entryId, match);
      else if (side.bye) box.sides[i].appendChild(span(document, 'bye', texts.bye));
    }

    const column = boxColumn(
      match,
      shown.quickEntry,
      shown.courtNames.get(match._id) ?? '',
      shown.showUnannouncedCourts,
    );
    const rightClass = column.kind === 'text' && column.primary ? 'right primary' : 'right';
    if (rightClass !== box.rightClass) box.right.className = box.rightClass = rightClass;
    const scoreClass = (i: 0 | 1) => (sides[i].result === 'loser' ? 'score loser' : 'score');
    const text = column.kind === 'text' ? (column.translate ? texts.vs : column.text) : '';
    const rightKey =
      column.kind === 'sides'
        ? `sides|${scoreClass(0)}|${sides[0].score ?? ''}|${scoreClass(1)}|${sides[1].score ?? ''}`
        : column.kind === 'text'
          ? 'text|' + text
          : '';
    if (rightKey !== box.rightKey) {
      box.rightKey = rightKey;
      if (column.kind === 'sides')
        box.right.replaceChildren(
          span(document, scoreClass(0), sides[0].score ?? ''),
          span(document, scoreClass(1), sides[1].score ?? ''),
        );
      else if (column.kind === 'text') box.right.replaceChildren(span(document, 'text', text));
      else box.right.replaceChildren();
    }

    const badgeKey = `${placed.numberBadge ?? ''}|${placed.sourceBadges?.join('|') ?? ''}`;
    if (badgeKey !== box.badgeKey) {
      box.badgeKey = badgeKey;
      for (const badge of box.badges) badge.remove();
      box.badges = [];
      if (placed.numberBadge) box.badges.push(span(document, 'badge number', placed.numberBadge));
      if (placed.sourceBadges)
        box.badges.push(
          span(document, 'badge source first', placed.sourceBadges[0]),
          span(document, 'badge source second', placed.sourceBadges[1]),
        );
      element.append(...box.badges);
    }
  }
}
