// Display names of entries for every page that shows a participant.
import { DestroyRef, Injectable, Signal, WritableSignal, computed, inject, signal, untracked } from '@angular/core';
import { TranslateService } from '@ngx-translate/core';
import { Observable, Subscription, combineLatest, map, of, switchMap } from 'rxjs';

import type { DisciplineId, Entry, EntryId, EntryRelation, NamedEntryRecord, StageId, TournamentId } from '@zel/engine';
import { TournamentServiceBase } from '../../storage';

/** One entry with its display names: one for a single entry, one per member for a team. */
export interface NamedEntry {
  data: Entry;
  names: string[];
  /** Teams only: the member entries in team order, each possibly missing. */
  players?: Array<Entry | null | undefined>;
}

/** The reactive name list of a set of entry ids, with the entries' relations in the tournament. */
export interface EntryNameSignals {
  entries: Signal<NamedEntry[]>;
  assignments: Signal<EntryRelation[]>;
}

/** Anything that may carry a name: an entry, a member, a search result. */
export type NameSource = Partial<Pick<Entry, 'type' | 'firstName' | 'lastName' | 'name'>> & Record<string, unknown>;

export const ENTRY_NAME_SEPARATOR = ' / ';
const NO_BREAK_SPACE = '\u00a0';

interface CachedNames extends EntryNameSignals {
  subscription: Subscription;
}

interface Cached<T> {
  value: Signal<T>;
  subscription: Subscription;
}

function idList(ids: EntryId | ReadonlyArray<EntryId | null | undefined> | null | undefined): EntryId[] {
  if (ids === null || ids === undefined) return [];
  return (typeof ids === 'string' ? [ids] : [...ids]).filter((id): id is EntryId => !!id);
}

/** Turns entry ids into display names; names of one id set are shared while the tournament is open. */
@Injectable({ providedIn: 'root' })
export class EntryNameService {
  private readonly tournament = inject(TournamentServiceBase);
  private readonly translate = inject(TranslateService);
  private readonly cache = new Map<string, CachedNames>();
  private readonly stageDisciplines = new Map<string, Cached<DisciplineId[]>>();
  private readonly unpaid = new Map<string, Cached<ReadonlySet<EntryId>>>();

  constructor() {
    const destroyed = this.tournament.tournamentDestroyed$.subscribe(() => this.destroy());
    inject(DestroyRef).onDestroy(() => {
      destroyed.unsubscribe();
      this.destroy();
    });
  }

  /**
   * The names of the ids, followed live; cached under the sorted ids until the tournament closes.
   * The relations are followed from their first read on: most names never ask for them.
   */
  getEntriesSignalsFromIds(
    ids: EntryId | ReadonlyArray<EntryId | null | undefined> | null | undefined,
  ): EntryNameSignals {
    const list = idList(ids);
    const firstId = typeof ids === 'string' ? ids : ids?.[0];
    const key = [...list].sort().join(',');
    const cached = this.cache.get(key);
    if (cached) return cached;
    const entries: WritableSignal<NamedEntry[]> = signal([]);
    const assignments: WritableSignal<EntryRelation[]> = signal([]);
    // Subscribing may answer at once: keep the caller's reactive context out of it.
    const subscription = untracked(() => {
      const all = new Subscription();
      if (list.length > 0) all.add(this.getEntriesFromIds(list).subscribe((named) => entries.set(named)));
      return all;
    });
    let following = !firstId || list.length === 0;
    const followAssignments = () => {
      // A list dropped with its tournament follows nothing any more.
      if (following || subscription.closed) return;
      following = true;
      untracked(() =>
        subscription.add(
          this.tournament.currentTournamentId$
            .pipe(
              switchMap((tournamentId: TournamentId) =>
                tournamentId ? this.tournament.streams.assignmentsByEntryId(tournamentId, list) : of([]),
              ),
            )
            .subscribe((relations) => assignments.set(relations)),
        ),
      );
    };
    const created: CachedNames = {
      entries: entries.asReadonly(),
      assignments: computed(() => {
        followAssignments();
        return assignments();
      }),
      subscription,
    };
    this.cache.set(key, created);
    return created;
  }

  /** The disciplines of a stage, followed live; shared by every name of the stage's matches. */
  stageDisciplineIds(stageId: StageId): Signal<DisciplineId[]> {
    return this.shared(this.stageDisciplines, stageId, [], () => this.tournament.streams.disciplineIdsByStage(stageId));
  }

  /**
   * The players of the list with an unpaid entry fee, in the discipline or else in any discipline
   * of the open tournament; followed live and shared by every name showing the same players.
   */
  unpaidPlayerIds(playerIds: readonly EntryId[], disciplineId: DisciplineId | undefined): Signal<ReadonlySet<EntryId>> {
    const key = `${disciplineId ?? ''}|${playerIds.join(',')}`;
    return this.shared(this.unpaid, key, new Set<EntryId>(), () =>
      this.tournament.currentTournamentId$.pipe(
        switchMap((tournamentId) =>
          combineLatest(
            playerIds.map((playerId) =>
              (disciplineId
                ? this.tournament.streams.isDisciplineUnpaid(playerId, disciplineId)
                : this.tournament.streams.hasUnPaidDisciplines(tournamentId, playerId)
              ).pipe(map((unpaid) => (unpaid ? playerId : null))),
            ),
          ),
        ),
        map((ids) => new Set(ids.filter((id): id is EntryId => id !== null))),
      ),
    );
  }

  /** A stream's last value as a signal, subscribed once per key until the tournament closes. */
  private shared<T>(cache: Map<string, Cached<T>>, key: string, initial: T, source: () => Observable<T>): Signal<T> {
    const cached = cache.get(key);
    if (cached) return cached.value;
    const value = signal(initial);
    // Subscribing may answer at once: keep the caller's reactive context out of it.
    const subscription = untracked(() => source().subscribe((next) => value.set(next)));
    cache.set(key, { value: value.asReadonly(), subscription });
    return value.asReadonly();
  }

  /**
   * The named entries of the ids, following the entries and, for teams, their members (one query
   * per id, the names with the records). Missing entries are left out.
   */
  getEntriesFromIds(ids: ReadonlyArray<EntryId | null | undefined>): Observable<NamedEntry[]> {
    const list = idList(ids);
    if (list.length === 0) return of([]);
    const streams = this.tournament.streams;
    return combineLatest(list.map((id) => streams.namedEntry(id).pipe(map((named) => this.fromNamed(named))))).pipe(
      map((named) => named.filter((entry): entry is NamedEntry => entry !== undefined)),
    );
  }

  /** The named entries of the ids, read once; a missing entry gives none at its place. */
  getEntriesInstant(ids: ReadonlyArray<EntryId | null | undefined>): Array<NamedEntry | undefined> {
    const reader = this.tournament.reader;
    return [...ids].map((id) => {
      const entry = id ? reader.entryOrNullById(id) : null;
      if (entry?.type !== 'team') return this.toFullEntry(entry, []);
      return this.toFullEntry(
        entry,
        (entry.players ?? []).map((memberId) => (memberId ? reader.entryOrNullById(memberId) : null)),
      );
    });
  }

  /** The named entry of the store's answer, with the names it gives; none gives none. */
  private fromNamed(named: NamedEntryRecord | null): NamedEntry | undefined {
    if (!named) return undefined;
    const names = new Map<Entry, string>([[named.entry, named.name]]);
    const members = (named.members ?? []).map((member) => {
      if (member) names.set(member.entry, member.name);
      return member?.entry ?? null;
    });
    return this.toFullEntry(named.entry, members, (entry) => this.getPlayerName(entry, names.get(entry)));
  }

  /** The named entry by entry type, each name by `nameOf`; a missing entry gives none. */
  toFullEntry(
    entry: Entry | null | undefined,
    members: Array<Entry | null | undefined>,
    nameOf: (entry: Entry) => string = (named) => this.getPlayerName(named),
  ): NamedEntry | undefined {
    if (!entry) return undefined;
    switch (entry.type) {
      case 'player':
      case 'player_name':
      case 'team_name':
      case 'pre-registration-no-partner':
        return { data: entry, names: [nameOf(entry)] };
      case 'team':
        return {
          data: entry,
          names: members.map((member) => (member ? nameOf(member) : '')),
          players: members,
        };
      default:
        throw new Error(`Unknown entry type ${String(entry.type)}`);
    }
  }

  /**
   * One display name of an entry or member: entries are named by the engine (`known`: its name
   * when already given), blank names shown as "(No name)".
   */
  getPlayerName(entry: NameSource | null | undefined, known?: string): string {
    if (!entry) return '';
    if (entry.type === 'pre-registration-no-partner') return this.translate.instant('COMMON-NO_PARTNER') as string;
    // Search rows of typed names carry the name in `firstName`: they are no entries.
    const isEntry =
      entry.type === 'player' || ((entry.type === 'player_name' || entry.type === 'team_name') && 'name' in entry);
    if (isEntry) return this.nameOrPlaceholder(known ?? this.tournament.reader.entryDisplayName(entry as Entry));
    // Values that are no entry (search results, simple player records) carry only name fields.
    if ('firstName' in entry || 'lastName' in entry)
      return this.nameOrPlaceholder([entry.firstName, entry.lastName].filter((part) => part).join(' '));
    if ('name' in entry) return this.nameOrPlaceholder(entry.name);
    return '??';
  }

  /** The text when it has a non-blank character, else "(No name)". */
  nameOrPlaceholder(text: string | null | undefined): string {
    return text && /\S/.test(text) ? text : (this.translate.instant('COMMON-NO_NAME') as string);
  }

  /** All names of all entries in one line; blanks inside a name do not break. */
  getStringFromIds(ids: ReadonlyArray<EntryId | null | undefined>): Observable<string> {
    return this.getEntriesFromIds(ids).pipe(
      map((named) =>
        named
          .flatMap((entry) => entry.names)
          .map((name) => (name ?? '').replace(/\s/g, NO_BREAK_SPACE))
          .join(ENTRY_NAME_SEPARATOR),
      ),
    );
  }

  /** One line for one entry, read once. */
  getStringFromEntryInstant(entry: Entry | null | undefined): string {
    if (!entry) return '';
    if (entry.type !== 'team') return this.getPlayerName(entry);
    const reader = this.tournament.reader;
    return (entry.players ?? [])
      .map((memberId) => {
        const member = memberId ? reader.entryOrNullById(memberId) : null;
        return member && member.type !== 'team' ? this.getPlayerName(member) : '';
      })
      .join(ENTRY_NAME_SEPARATOR);
  }

  /** The names of the present entries in one line. */
  getTeamName(entries: Array<NameSource | null | undefined>): string {
    return entries
      .filter((entry): entry is NameSource => !!entry)
      .map((entry) => this.getPlayerName(entry))
      .join(ENTRY_NAME_SEPARATOR);
  }

  /** One line for one entry id: empty for a missing entry, the members for a team. */
  getEntryNameString(id: EntryId | null | undefined): string {
    return this.getStringFromEntryInstant(id ? this.tournament.reader.entryOrNullById(id) : null);
  }

  /** Drops every cached name list. */
  destroy(): void {
    for (const cached of [...this.cache.values(), ...this.stageDisciplines.values(), ...this.unpaid.values()])
      cached.subscription.unsubscribe();
    this.cache.clear();
    this.stageDisciplines.clear();
    this.unpaid.clear();
  }
}
