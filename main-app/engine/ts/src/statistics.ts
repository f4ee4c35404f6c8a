// TournamentStatistics: a live progress report of the whole tournament (matches
// and rounds played and left, average durations, expected end time). The
// report is computed by the engine from the reader's store; `statistics$`
// follows the store's match, stage and group notifications.
import { BehaviorSubject, merge, type Observable, type Subscription } from 'rxjs';

import { engineCommands } from './bridge';
import type { EngineClock, TournamentReader } from './core';
import type { DisciplineId, GroupId, RoundId, StageId, TournamentId } from './ids';
import type { TournamentStreams } from './streams';

const tournamentStatisticsCommands = engineCommands('tournamentStatistics', ['update']);

interface Progress {
  numMatches: number;
  numMatchesFinished: number;
  numMatchesLeft: number;
  /** Milliseconds. */
  averageMatchDuration: number;
  /** Absent when nothing or everything is finished, or no duration is known. */
  expectedEndTime?: string;
}

interface RoundProgress {
  numRounds: number;
  numRoundsFinished: number;
  numRoundsLeft: number;
  /** Milliseconds. */
  averageRoundDuration: number;
}

export interface RoundStatistics extends Progress {
  roundId: RoundId;
  name?: string;
  nameParams?: Record<string, unknown>;
  index: number;
  /** Latest end minus earliest start of its timed matches (milliseconds). */
  duration: number;
}

export interface GroupStatistics extends Progress, RoundProgress {
  groupId: GroupId;
  /** The group's name, else "Group " and its order + 1. */
  name: string;
  rounds: RoundStatistics[];
}

export interface StageStatistics extends Progress, RoundProgress {
  stageId: StageId;
  name?: string;
  numGroups: number;
  numGroupsFinished: number;
  numGroupsLeft: number;
  groups: GroupStatistics[];
  disciplines: Array<{ _id: DisciplineId; name?: string; shortName?: string }>;
}

export interface TournamentStatisticsSnapshot extends Progress, RoundProgress {
  tournamentId: TournamentId;
  numStages: number;
  numStagesFinished: number;
  numStagesLeft: number;
  numGroups: number;
  numGroupsFinished: number;
  numGroupsLeft: number;
  stages: StageStatistics[];
}

export interface TournamentStatisticsOptions {
  /** The clock the expected end times are counted from (the store's engine clock by default). */
  timestampGenerator?: EngineClock;
  /**
   * When the report a change calls for is computed: at once without it. Changes that come while
   * a computation is waiting share it.
   */
  schedule?: (compute: () => void) => void;
}

export class TournamentStatistics {
  private readonly subject = new BehaviorSubject<TournamentStatisticsSnapshot | undefined>(undefined);
  private readonly subscription: Subscription;
  private destroyed = false;
  /** A computation handed to the `schedule` option has not run yet. */
  private waiting = false;

  /**
   * Starts empty, is computed at once and again on every match, stage or group change (once for
   * the changes of one engine command; with the `schedule` option, once when it says so).
   */
  readonly statistics$: Observable<TournamentStatisticsSnapshot | undefined> = this.subject.asObservable();

  constructor(
    streams: TournamentStreams,
    private readonly reader: TournamentReader,
    private readonly options: TournamentStatisticsOptions = {},
  ) {
    this.refresh();
    this.subscription = streams
      .oncePerChangeGroup(merge(streams.anyMatchTrigger, streams.anyStageTrigger, streams.anyGroupTrigger))
      .subscribe(() => this.changed());
  }

  /** The report of the tournament now. */
  updateStatistics(tournamentId?: TournamentId): TournamentStatisticsSnapshot {
    const now = this.options.timestampGenerator?.now();
    return tournamentStatisticsCommands.update<TournamentStatisticsSnapshot>({
      store: this.reader.store.handle,
      ...(tournamentId === undefined ? {} : { tournamentId }),
      ...(now === undefined ? {} : { now }),
    });
  }

  /** Ends the subscription to the store and completes `statistics$`. */
  destroy(): void {
    this.destroyed = true;
    this.subscription.unsubscribe();
    this.subject.complete();
  }

  private changed(): void {
    const schedule = this.options.schedule;
    if (!schedule) return this.refresh();
    if (this.waiting) return;
    this.waiting = true;
    schedule(() => {
      this.waiting = false;
      this.refresh();
    });
  }

  // A failed computation keeps the last report (a store being torn down, a record in mid-change).
  private refresh(): void {
    if (this.destroyed) return;
    try {
      this.subject.next(this.updateStatistics());
    } catch {
      // ignored: the next change computes again
    }
  }
}
