import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  afterNextRender,
  computed,
  effect,
  inject,
  signal,
  untracked,
  viewChild,
} from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { catchError, combineLatest, debounceTime, map, of, switchMap } from 'rxjs';

import type { Group, Match, Stage, TournamentReaderQueries } from '@zel/engine';
import { TournamentServiceBase } from '../../../storage';
import { ZelGroupName } from '../../../ui-kit';
import { EliminationTreeComponent } from '../elimination-tree/elimination-tree.component';
import { EliminationTreeOptions, eliminationBoxHeight } from '../elimination-tree/tree-options';
import { ScaledWidget } from './widget-base';
import { ELIMINATION_TREE_WIDGET_OPTIONS, readWidgetOptions } from './widget-options';

/** How long each tree stays on screen while the widget rotates. */
export const TREE_ROTATION_MS = 15_000;
/** Quiet time after the last change of rounds or matches before the tree is rebuilt. */
export const TREE_REBUILD_MS = 20;
/** Quiet time after the last resize before the tree is fitted again. */
export const TREE_FIT_MS = 200;

interface ShownRounds {
  groupId: string | null;
  rounds: Match[][];
}

type CandidateReader = Pick<TournamentReaderQueries, 'stageOrNullById' | 'disciplinesByStage'>;

/** The mode a group is played in: its own, else its stage's. */
function groupMode(group: Group, stage: Stage | null): string | undefined {
  return group.tournamentMode ?? stage?.tournamentMode;
}

/** Knock-out groups whose stage exists and still has a discipline that is not finished, in list order. */
export function treeCandidateGroups(groups: readonly Group[], reader: CandidateReader): Group[] {
  return groups.filter((group) => {
    const stage = reader.stageOrNullById(group.stageId);
    if (!stage) return false;
    const mode = groupMode(group, stage);
    if (mode !== 'elimination' && mode !== 'double_elimination') return false;
    return reader.disciplinesByStage(stage._id).some((discipline) => !discipline.finished);
  });
}

/** The candidate after `shownId`, cyclically; the first when none is shown or it is gone. */
export function nextTreeGroup(candidates: readonly Group[], shownId: string | null): string | null {
  if (!candidates.length) return null;
  const index = candidates.findIndex((group) => group._id === shownId);
  return candidates[(index + 1) % candidates.length]._id;
}

/** The fixed drawing options of the widget for a group of `roundCount` rounds. */
export function widgetTreeOptions(group: Group, stage: Stage | null, roundCount: number): EliminationTreeOptions {
  const big = roundCount > 4;
  return new EliminationTreeOptions({
    boxWidth: 248,
    columnGap: 81,
    labelGap: 10,
    labelHeight: 32,
    paddingTopBottom: big ? 10 : 250,
    paddingLeftRight: 10,
    rowGap: 8,
    pairGap: 16,
    showLoserBracket: true,
    showWinnerBracket: true,
    showLabels: true,
    labelTopPosition: false,
    fixedWidth: true,
    clickEnabled: true,
    centered: big,
    boxHeight: eliminationBoxHeight(group.options?.numPlayersPerTeam ?? 1),
    doubleElimination: groupMode(group, stage) === 'double_elimination',
    thirdPlaceMatch: group.options?.eliminationThirdPlace ?? stage?.options?.eliminationThirdPlace ?? false,
  });
}

/** Quick entry of a group: its first match configuration's flag, false when unset. */
export function groupQuickEntry(group: Pick<Group, 'options'> | null | undefined): boolean {
  return group?.options?.matchConfigurations?.[0]?.quickEntry ?? false;
}

/** Scale and offsets that fit a tree into a cell, from the top-left, centred where room is left. */
export function fitTree(width: number, height: number, treeWidth: number, treeHeight: number) {
  if (!(width > 0 && height > 0 && treeWidth > 0 && treeHeight > 0)) return { scale: 1, x: 0, y: 0 };
  const scale = Math.min(width / treeWidth, height / treeHeight);
  return { scale, x: (width - treeWidth * scale) / 2, y: (height - treeHeight * scale) / 2 };
}

/** The display widget that shows the running knock-out trees one after the other, fitted to its cell. */
@Component({
  selector: 'display-app-elimination-tree',
  imports: [EliminationTreeComponent, ZelGroupName],
  host: { class: 'display-app-elimination-tree' },
  template: `
    @if (shown(); as view) {
      @if (settings()['showTreeName']) {
        <h1 class="tree-name"><zel-group-name [group]="view.group" /></h1>
      }
      <div class="fit" [style.transform]="'translate(' + fit().x + 'px, ' + fit().y + 'px) scale(' + fit().scale + ')'">
        <zel-elimination-tree [matches]="view.rounds" [options]="view.options" [quickEntry]="view.quickEntry" />
      </div>
    }
  `,
  styles: `
    :host {
      display: block;
      position: relative;
      width: 100%;
      height: 100%;
      overflow: hidden;
      color: var(--color-external-text);
      /* The stage pages' tree, drawn in the display theme's colours instead of the app's. */
      --background-bg-cards: var(--color-external-elimination-box);
      --background-bg-hover: var(--color-external-header);
      --foreground-fg-default: var(--color-external-elimination-box-text);
      --foreground-fg-muted: var(--color-external-disabled-text);
      --foreground-fg-lines: var(--color-external-separator);
      --foreground-fg-elimination-lines: var(--color-external-elimination-line);
      --foreground-fg-emphasis: var(--color-external-on-primary-text);
      --accent-primary: var(--color-external-primary);
      --accent-secondary: var(--color-external-secondary);
    }
    .fit {
      position: absolute;
      left: 0;
      top: 0;
      transform-origin: 0 0;
    }
    .tree-name {
      position: absolute;
      top: 64px;
      left: 0;
      right: 0;
      margin: 0;
      text-align: center;
      font-size: 56px;
      color: var(--color-external-headline);
      z-index: 1;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EliminationTreeWidgetComponent extends ScaledWidget {
  private readonly tournament = inject(TournamentServiceBase);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  private readonly tree = viewChild(EliminationTreeComponent);

  protected readonly settings = computed(() =>
    readWidgetOptions(ELIMINATION_TREE_WIDGET_OPTIONS, this.resolve(ELIMINATION_TREE_WIDGET_OPTIONS)),
  );

  readonly candidates = toSignal(
    this.tournament.currentTournamentId$.pipe(
      switchMap((tournamentId) =>
        tournamentId
          ? combineLatest([
              this.tournament.streams.groupsByTournament(tournamentId),
              this.tournament.streams.disciplines(tournamentId),
            ]).pipe(map(([groups]) => treeCandidateGroups(groups, this.tournament.reader)))
          : of([] as Group[]),
      ),
    ),
    { initialValue: [] as Group[] },
  );
  private readonly chosenId = signal<string | null>(null);
  /** The id of the group on screen. */
  readonly shownGroupId = computed(() => {
    const candidates = this.candidates();
    const chosen = this.chosenId();
    return candidates.find((group) => group._id === chosen)?._id ?? candidates[0]?._id ?? null;
  });

  private readonly rounds = toSignal(
    toObservable(this.shownGroupId).pipe(
      switchMap((groupId) => {
        if (!groupId) return of<ShownRounds>({ groupId: null, rounds: [] });
        const streams = this.tournament.streams;
        return streams.roundIdsByGroup(groupId).pipe(
          switchMap((roundIds) =>
            roundIds.length ? combineLatest(roundIds.map((id) => streams.matchesByRound(id))) : of([] as Match[][]),
          ),
          debounceTime(TREE_REBUILD_MS),
          map((rounds): ShownRounds => ({ groupId, rounds })),
          catchError((error: unknown) => {
            console.error(error);
            return of<ShownRounds>({ groupId, rounds: [] });
          }),
        );
      }),
    ),
    { initialValue: { groupId: null, rounds: [] } as ShownRounds },
  );

  protected readonly shown = computed(() => {
    const { groupId, rounds } = this.rounds();
    if (!groupId || groupId !== this.shownGroupId() || !rounds.length) return null;
    const group = this.candidates().find((candidate) => candidate._id === groupId);
    if (!group) return null;
    const stage = this.tournament.reader.stageOrNullById(group.stageId);
    return {
      group,
      rounds,
      options: widgetTreeOptions(group, stage, rounds.length),
      quickEntry: groupQuickEntry(group),
    };
  });

  private readonly cell = signal({ width: 0, height: 0 });
  protected readonly fit = computed(() => {
    const { width, height } = this.cell();
    const layout = this.tree()?.layout();
    return fitTree(width, height, layout?.width ?? 0, layout?.height ?? 0);
  });

  constructor() {
    super();
    effect((onCleanup) => {
      if (!this.settings()['enableRotation']) return;
      const timer = setInterval(() => {
        this.chosenId.set(nextTreeGroup(untracked(this.candidates), untracked(this.shownGroupId)));
        this.measure();
      }, TREE_ROTATION_MS);
      onCleanup(() => clearInterval(timer));
    });

    let fitTimer: ReturnType<typeof setTimeout> | undefined;
    const later = () => {
      clearTimeout(fitTimer);
      fitTimer = setTimeout(() => this.measure(), TREE_FIT_MS);
    };
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(later) : null;
    observer?.observe(this.host);
    window.addEventListener('resize', later);
    afterNextRender(() => this.measure());
    inject(DestroyRef).onDestroy(() => {
      clearTimeout(fitTimer);
      observer?.disconnect();
      window.removeEventListener('resize', later);
    });
  }

  /** Takes the cell's size in view pixels. */
  measure(): void {
    const scale = untracked(this.scale) || 1;
    const rect = this.host.getBoundingClientRect();
    this.cell.set({ width: rect.width / scale, height: rect.height / scale });
  }
}
