// Whole tournaments played through the facade's TournamentManager only, as the
// app plays them: create, disciplines, check-in, stages, courts, start, rounds
// and seeded random results until nothing is left to play, with late check-ins,
// paused matches and entries, corrected (reset) results, court changes and a
// second discipline on the same courts. After every operation the stored log
// must form one chain, no entry may play twice in a round or on two courts,
// standings rows must be the group's entries and no court may hold a match
// with a missing side; every few operations (and at the end) the stored log
// replayed into a fresh store must give the same tournament.
//
// The results and the choice of operations follow a seeded generator; the
// engine's own draws are unseeded (no seed reaches them through the manager),
// so a failure names its seed and writes the stored log next to the temporary
// files for replaying it.
import { writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import {
  AppLogger,
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
  lookupModeConfig,
  validateTransactionChain,
} from '../../dist/index.mjs';
import type { CourtAssignment, Entry, LogObject, TournamentModeId, Transaction } from '../../dist/index.mjs';

/** mulberry32: a small seeded generator of [0, 1). */
function seededRandom(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    below: (n: number) => Math.floor(next() * n),
    chance: (p: number) => next() < p,
  };
}
type Random = ReturnType<typeof seededRandom>;

interface DisciplineCase {
  mode: TournamentModeId;
  entryType: 'single' | 'monster_dyp';
  entries: number;
  /** Entries checked in while the stage runs (modes with late check-in)... */
  late?: number;
  /** ...after this many turns of play (default 7). */
  lateAt?: number;
  /** Groups made by hand in the stage's group creation (modes with groups). */
  groups?: number;
  /** Rounds drawn at most in modes that draw round by round. */
  maxRounds: number;
  options?: Record<string, unknown>;
  /** Bucket assignments for the snake draw: half the entries in each bucket. */
  buckets?: boolean;
}

interface TournamentCase {
  name: string;
  courts: number;
  first: DisciplineCase;
  second: DisciplineCase;
}

// Every mode once; each tournament runs two disciplines side by side on shared courts.
const CASES: TournamentCase[] = [
  {
    name: 'swiss + elimination',
    courts: 3,
    // Swiss takes late entrants only while the first round is being played.
    first: { mode: 'swiss', entryType: 'single', entries: 9, late: 2, lateAt: 1, maxRounds: 4 },
    // A bracket takes no late entrants: refused, nothing written.
    second: { mode: 'elimination', entryType: 'single', entries: 6, late: 1, maxRounds: 1 },
  },
  {
    name: 'round_robin + double_elimination',
    courts: 3,
    first: { mode: 'round_robin', entryType: 'single', entries: 8, groups: 2, maxRounds: 10 },
    second: { mode: 'double_elimination', entryType: 'single', entries: 8, maxRounds: 1 },
  },
  {
    name: 'rounds + direct_playoffs',
    courts: 2,
    first: { mode: 'rounds', entryType: 'single', entries: 5, maxRounds: 6 },
    second: { mode: 'direct_playoffs', entryType: 'single', entries: 7, maxRounds: 1 },
  },
  {
    name: 'monster_dyp + lord_have_mercy',
    courts: 3,
    first: { mode: 'monster_dyp', entryType: 'monster_dyp', entries: 9, late: 2, maxRounds: 4 },
    // Teams of two re-mixed after every round, as the app sets it up for this mode.
    second: {
      mode: 'lord_have_mercy',
      entryType: 'single',
      entries: 8,
      maxRounds: 1,
      options: { numPlayersPerTeam: 2 },
    },
  },
  {
    name: 'last_one_standing + poules',
    courts: 3,
    first: {
      mode: 'last_one_standing',
      entryType: 'single',
      entries: 6,
      late: 1,
      maxRounds: 30,
      options: { maxLostMatches: 2 },
    },
    second: { mode: 'poules', entryType: 'single', entries: 8, groups: 2, maxRounds: 1 },
  },
  {
    name: 'snake_draw + whist',
    courts: 3,
    first: { mode: 'snake_draw', entryType: 'single', entries: 6, maxRounds: 3, buckets: true },
    second: { mode: 'whist', entryType: 'monster_dyp', entries: 8, late: 1, maxRounds: 1 },
  },
];

const SEEDS = [1, 2, 3];
const REPLAY_EVERY = 8;

// Engine lines at error level (a failed standings recomputation, say) fail the run.
const engineErrors: string[] = [];
beforeAll(() => {
  AppLogger.setLogLevel('warn');
  AppLogger.attachTransport((log: LogObject) => {
    if (log._meta.logLevelId >= 5) engineErrors.push(`${log._meta.name ?? ''} ${String(log['0'])}`);
  });
});
afterAll(() => {
  AppLogger.setLogLevel('info');
});

/* eslint-disable @typescript-eslint/no-explicit-any -- the engine's records of every kind, read field by field */
type Rec = Record<string, any>;

interface DisciplineRun {
  spec: DisciplineCase;
  id: string;
  stageId: string;
  prefix: string;
  fixed: boolean;
  rounds: number;
  done: boolean;
  lateDone: boolean;
}

class Driver {
  readonly repos: TournamentRepos;
  readonly persistence: PersistenceService;
  readonly m: TournamentManager;
  readonly log: Transaction[] = [];
  readonly disciplines: DisciplineRun[] = [];
  step = 0;
  lastLabel = 'start';
  private lastSaved: string | undefined;

  constructor(
    readonly tournamentId: string,
    readonly spec: TournamentCase,
    readonly seed: number,
    readonly random: Random,
  ) {
    this.repos = new TournamentRepos(tournamentId);
    this.persistence = new PersistenceService(this.repos, { manualMode: true });
    this.m = new TournamentManager(tournamentId, this.persistence);
  }

  get reader(): Rec {
    return this.persistence.reader as unknown as Rec;
  }

  where(label = this.lastLabel): string {
    return `[${this.spec.name}, seed ${this.seed}, operation ${this.step} ${label}]`;
  }

  /** One operation as the app runs it: the manager's call, then its transaction stored. */
  async op(label: string, run: () => Promise<unknown> | unknown): Promise<void> {
    this.step += 1;
    this.lastLabel = label;
    try {
      await run();
    } catch (error) {
      throw new Error(`${this.where()} failed: ${(error as Error).name}: ${(error as Error).message}`, {
        cause: error,
      });
    }
    this.log.push(...this.persistence.createTransaction());
    this.check();
    if (this.step % REPLAY_EVERY === 0) this.checkReplay();
  }

  /** An operation that must be refused with `name`, leaving the tournament as it was. */
  async refused(label: string, name: string, run: () => Promise<unknown>): Promise<void> {
    this.step += 1;
    this.lastLabel = label;
    const before = this.comparable(this.persistence.dump('driver', 'table_soccer'));
    await expect(run(), this.where()).rejects.toMatchObject({ name });
    expect(this.persistence.createTransaction(), this.where()).toEqual([]);
    expect(this.comparable(this.persistence.dump('driver', 'table_soccer')), this.where()).toEqual(before);
  }

  players(prefix: string, count: number, from = 1): Entry[] {
    return Array.from({ length: count }, (_, i) => ({
      _id: `${prefix}${from + i}`,
      type: 'player' as const,
      firstName: prefix.toUpperCase(),
      lastName: `${from + i}`,
    }));
  }

  // ---- checks after every operation

  check(): void {
    const at = this.where();
    expect(engineErrors.splice(0), at).toEqual([]);
    // The chain check reads numbers, links and ids only; the changes stay behind.
    const chain = validateTransactionChain(this.log.map((t) => ({ ...t, changes: [] })));
    expect(chain, at).toEqual({ isValid: true });
    const T = this.tournamentId;
    for (const group of this.reader.groupsByTournament(T) as Rec[]) {
      for (const round of this.reader.roundsByGroup(group._id) as Rec[]) {
        const seen = new Set<string>();
        for (const match of this.reader.matchesByRound(round._id) as Rec[])
          for (const id of match.entryIds as string[]) {
            expect(seen.has(id), `${at} ${id} twice in round ${round.index} of ${group.name}`).toBe(false);
            seen.add(id);
          }
      }
      if (group.state === 'running' || group.state === 'finished') {
        const rows = (this.reader.standingsByGroup(group._id) as Rec[]).map((row) => row.entryId as string);
        const entries = this.reader.entryIdsByGroup(group._id, { includeDeactivated: true }) as string[];
        expect([...rows].sort(), `${at} standings rows of ${group.name}`).toEqual([...entries].sort());
      }
    }
    const busy = new Set<string>();
    const courts = new Set<string>();
    for (const active of this.reader.activeMatchesByTournament(T) as Rec[]) {
      const match = this.reader.matchById(active.matchId) as Rec;
      const text = `${at} court ${active.courtId}: ${JSON.stringify(match)}`;
      expect(courts.has(active.courtId), text).toBe(false);
      courts.add(active.courtId);
      expect(['planned', 'running'], text).toContain(match.state);
      expect(match.entries, text).toHaveLength(2);
      for (const side of match.entries as unknown[]) {
        expect(side === null || side === undefined || (Array.isArray(side) && side.length === 0), text).toBe(false);
        if (Array.isArray(side))
          expect(
            side.every((id) => typeof id === 'string' && id !== ''),
            text,
          ).toBe(true);
      }
      expect(active.entryIds, text).toEqual(match.entryIds);
      for (const id of active.entryIds as string[]) {
        expect(busy.has(id), `${text}: ${id} on two courts`).toBe(false);
        busy.add(id);
      }
      expect(active.announced, text).toBe(match.state === 'running');
    }
  }

  comparable(snapshot: Rec): Rec {
    const copy = { ...snapshot };
    // Standings rows are derived (recomputed by every replay, never stored).
    delete copy.exportDate;
    delete copy.standings;
    return copy;
  }

  /** The stored log replayed into a fresh store gives the same tournament. */
  checkReplay(): void {
    const repos = new TournamentRepos(this.tournamentId);
    const replay = new PersistenceService(repos, { manualMode: true });
    try {
      replay.loadTournament(this.log.map((t) => structuredClone(t)));
      const replayed = this.comparable(replay.dump('driver', 'table_soccer'));
      const original = this.comparable(this.persistence.dump('driver', 'table_soccer'));
      for (const key of Object.keys(original))
        expect(replayed[key], `${this.where()} ${key} after replaying ${this.log.length} transactions`).toEqual(
          original[key],
        );
      expect(engineErrors.splice(0), this.where('replay')).toEqual([]);
    } finally {
      replay.destroy();
      repos.destroy();
    }
  }

  // ---- reading

  activeMatches(): Rec[] {
    const number = new Map<string, number>(
      (this.reader.courtsByTournament(this.tournamentId) as Rec[]).map((c) => [c._id as string, c.number as number]),
    );
    return (this.reader.activeMatchesByTournament(this.tournamentId) as Rec[]).sort(
      (a, b) => (number.get(a.courtId) ?? 0) - (number.get(b.courtId) ?? 0),
    );
  }

  matchesOf(run: DisciplineRun): Rec[] {
    return this.reader.matchesByStage(run.stageId) as Rec[];
  }

  runOf(match: Rec): DisciplineRun {
    const run = this.disciplines.find((d) => d.stageId === match.stageId);
    if (!run) throw new Error(`${this.where()} match of an unknown stage ${match.stageId}`);
    return run;
  }

  // ---- operations

  async addDiscipline(spec: DisciplineCase, prefix: string): Promise<DisciplineRun> {
    const config = lookupModeConfig(spec.mode) as Rec;
    const options = buildDefaultStageOptions({ draw: Boolean(config.drawAllowed), ...spec.options });
    let created: Rec = {};
    await this.op(`addDisciplineWithStage ${spec.mode}`, async () => {
      created = await this.m.addDisciplineWithStage(
        `${spec.mode} ${prefix}`,
        prefix.toUpperCase(),
        'Stage 1',
        spec.entryType,
        spec.mode,
        options,
        {},
      );
    });
    const stage = (this.reader.stagesByDiscipline(created._id) as Rec[])[0];
    const run: DisciplineRun = {
      spec,
      id: created._id,
      stageId: stage._id,
      prefix,
      fixed: Boolean(config.fixedRoundLength),
      rounds: 0,
      done: false,
      lateDone: !spec.late,
    };
    this.disciplines.push(run);
    const entries = this.players(prefix, spec.entries);
    // Check-in in two batches, the second a repeat with one new entry (the repeat writes nothing for the others).
    await this.op('addEntriesToDiscipline', () => this.m.addEntriesToDiscipline(entries.slice(0, -1), run.id));
    await this.op('addEntriesToDiscipline again', () => this.m.addEntriesToDiscipline(entries.slice(-2), run.id));
    if (spec.buckets)
      for (const [i, entry] of entries.entries())
        await this.op('updateEntryBuckets', () =>
          this.m.updateEntryBuckets(entry._id as string, run.id, [
            { categoryId: 'snake_draw_bucket', bucketId: i % 2 ? 'sdb_2' : 'sdb_1' },
          ]),
        );
    return run;
  }

  async start(run: DisciplineRun): Promise<void> {
    expect(this.m.checkPrerequisitesForNextStage(run.stageId), this.where('checkNextStage')).toBe(true);
    if (run.spec.groups) {
      await this.op('startStages (group creation)', () => this.m.startStages([run.stageId]));
      expect(this.reader.stageById(run.stageId).state, this.where()).toBe('group-creation');
      const stage = this.reader.stageById(run.stageId) as Rec;
      const ids = this.reader.entryIdsByDiscipline(run.id) as string[];
      const names = ['A', 'B', 'C', 'D'];
      for (let k = 0; k < run.spec.groups; k += 1) {
        let group: Rec = {};
        await this.op('addGroup', async () => {
          group = await this.m.addGroup(run.id, run.stageId, names[k], stage.options, run.spec.mode);
        });
        const mine = ids.filter((_, i) => i % run.spec.groups! === k);
        await this.op('assignEntriesToGroup', () => this.m.assignEntriesToGroup(mine, run.stageId, group._id));
      }
    }
    // Without groups of its own a stage of a mode with groups starts with one group at once.
    const skipGroupCreation = !run.spec.groups && Boolean((lookupModeConfig(run.spec.mode) as Rec).groupsSupported);
    await this.op(`startStages ${run.spec.mode}`, () => this.m.startStages([run.stageId], { skipGroupCreation }));
    expect(this.reader.stageById(run.stageId).state, this.where()).toBe('running');
    run.rounds = 1;
  }

  randomResult(match: Rec): number[][][] {
    const config = lookupModeConfig(this.runOf(match).spec.mode) as Rec;
    if (config.drawAllowed && this.random.chance(0.1)) return [[[7, 7]]];
    const loser = this.random.below(7);
    return this.random.chance(0.5) ? [[[7, loser]]] : [[[loser, 7]]];
  }

  async saveResult(active: Rec): Promise<void> {
    const match = this.reader.matchById(active.matchId) as Rec;
    if (match.state === 'planned' && this.random.chance(0.5))
      await this.op('announceMatch', () => this.m.announceMatch(match._id));
    if (this.random.chance(0.1))
      await this.op('saveLiveMatchResult', () => this.m.saveLiveMatchResult(match._id, [[[3, 2]]]));
    const result = this.randomResult(match);
    await this.op(`saveMatchResult ${this.runOf(match).spec.mode}`, () =>
      this.m.saveMatchResult(match._id, result, true),
    );
    const saved = this.reader.matchById(match._id) as Rec;
    expect(saved.state, this.where()).toBe('played');
    this.lastSaved = match._id;
  }

  /** A corrected result: the match just entered is reset and enters the court rotation again. */
  async resetLastResult(): Promise<void> {
    const id = this.lastSaved;
    this.lastSaved = undefined;
    if (!id || this.reader.matchById(id).state !== 'played') return;
    await this.op('resetMatch', () => this.m.resetMatch(id));
    expect(['open', 'planned', 'running'], this.where()).toContain(this.reader.matchById(id).state);
  }

  async lateCheckIn(run: DisciplineRun): Promise<void> {
    run.lateDone = true;
    const count = run.spec.late ?? 1;
    const newcomers = this.players(run.prefix, count, run.spec.entries + 1);
    const config = lookupModeConfig(run.spec.mode) as Rec;
    if (!config.supportsLateCheckIn) {
      await this.refused('late addEntriesToDiscipline', 'LateCheckInNotPossibleError', () =>
        this.m.addEntriesToDiscipline(newcomers, run.id),
      );
      return;
    }
    await this.op(`late addEntriesToDiscipline ${run.spec.mode}`, () =>
      this.m.addEntriesToDiscipline(newcomers, run.id),
    );
    const group = (this.reader.groupsByStage(run.stageId) as Rec[])[0];
    const inGroup = this.reader.entryIdsByGroup(group._id) as string[];
    for (const newcomer of newcomers) expect(inGroup, this.where()).toContain(newcomer._id);
  }

  /** Court changes of a live venue, one kind per call. */
  async courtChange(kind: number): Promise<void> {
    const T = this.tournamentId;
    const courts = this.reader.courtsByTournament(T) as Rec[];
    const active = this.activeMatches();
    switch (kind) {
      case 0: {
        // a new table, serving every running group
        let added: Rec[] = [];
        await this.op('addCourts', async () => {
          added = await this.m.addCourts(1);
        });
        const groupIds = (this.reader.groupsByTournament(T) as Rec[]).map((g) => g._id);
        const disciplineIds = this.disciplines.map((d) => d.id);
        await this.op('saveCourtAssignments (new court)', () =>
          this.m.saveCourtAssignments(
            added.map((court) => ({
              _id: `${court._id}_${T}`,
              tournamentId: T,
              courtId: court._id,
              disciplineIds,
              active: true,
              groupIds,
            })),
          ),
        );
        return;
      }
      case 1: {
        // a table out of use for a while, then back
        const court = courts[this.random.below(courts.length)];
        const assignment: CourtAssignment | null = this.reader.courtAssignmentById(T, court._id);
        if (!assignment) return;
        const heldBefore = this.reader.activeMatchByCourt(T, court._id) as Rec | null;
        await this.op('saveCourtAssignments (inactive)', () =>
          this.m.saveCourtAssignments([{ ...assignment, active: false }]),
        );
        const held = this.reader.activeMatchByCourt(T, court._id) as Rec | null;
        if (heldBefore && !heldBefore.announced) expect(held?.matchId, this.where()).not.toBe(heldBefore.matchId);
        if (!heldBefore) expect(held, this.where()).toBeFalsy();
        await this.op('saveCourtAssignments (active)', () =>
          this.m.saveCourtAssignments([{ ...assignment, active: true }]),
        );
        return;
      }
      case 2: {
        // a table removed while a match is on it: the match goes back and is placed again
        const taken = active.find(() => this.random.chance(0.5)) ?? active[0];
        if (!taken || courts.length < 3) return;
        await this.op('removeCourts', () => this.m.removeCourts([taken.courtId]));
        expect(this.reader.courtsByTournament(T), this.where()).toHaveLength(courts.length - 1);
        const state = this.reader.matchById(taken.matchId).state;
        expect(['open', 'planned', 'running'], this.where()).toContain(state);
        return;
      }
      default: {
        // a match moved by hand to another table (an empty one, or swapped with another match)
        if (active.length === 0) return;
        const match = active[this.random.below(active.length)];
        const others = courts.filter((c) => c._id !== match.courtId);
        if (others.length === 0) return;
        const target = others[this.random.below(others.length)];
        const there = this.reader.activeMatchByCourt(T, target._id) as Rec | null;
        await this.op('assignMatch', () => this.m.assignMatch(match.matchId, target._id));
        expect(this.reader.activeMatchByCourt(T, target._id)?.matchId, this.where()).toBe(match.matchId);
        if (there) expect(this.reader.activeMatchByCourt(T, match.courtId)?.matchId, this.where()).toBe(there.matchId);
      }
    }
  }

  /** A new round (or the end) for every discipline whose round is played out. */
  async drawRounds(): Promise<boolean> {
    let progressed = false;
    for (const run of this.disciplines) {
      if (run.done) continue;
      const open = this.matchesOf(run).filter((match) => ['open', 'planned', 'running'].includes(match.state));
      if (open.length > 0) continue;
      if (run.fixed || run.rounds >= run.spec.maxRounds) {
        run.done = true;
        continue;
      }
      this.step += 1;
      this.lastLabel = `newRound ${run.spec.mode}`;
      try {
        await this.m.newRound(run.stageId);
        run.rounds += 1;
        progressed = true;
      } catch (error) {
        if ((error as Error).name !== 'NoNewRoundPossibleError')
          throw new Error(`${this.where()} failed: ${(error as Error).name}: ${(error as Error).message}`);
        run.done = true;
      }
      this.log.push(...this.persistence.createTransaction());
      this.check();
    }
    return progressed;
  }

  /** Matches or entries left paused are taken back into play. */
  async resumeAll(): Promise<boolean> {
    let resumed = false;
    for (const run of this.disciplines)
      for (const match of this.matchesOf(run).filter((m) => m.state === 'paused')) {
        await this.op('resumeMatch', () => this.m.resumeMatch(match._id));
        resumed = true;
      }
    for (const entry of this.reader.entriesByTournament(this.tournamentId) as Rec[])
      if (entry.paused) {
        await this.op('unpauseEntry', () => this.m.unpauseEntry(entry._id));
        resumed = true;
      }
    return resumed;
  }

  destroy(): void {
    this.persistence.destroy();
    this.repos.destroy();
  }
}

async function playTournament(spec: TournamentCase, seed: number, index: number): Promise<void> {
  const random = seededRandom(seed * 7919 + index);
  const T = `zel:drv${String(index).padStart(3, '0')}s${String(seed).padStart(5, '0')}`;
  const d = new Driver(T, spec, seed, random);
  try {
    const automatic = seed % 2 === 1;
    await d.op('createTournament', () =>
      d.m.createTournament(
        'table_soccer',
        { name: spec.name },
        { matchAnnouncement: automatic ? 'automatic' : 'manual' },
      ),
    );
    await d.op('prepareForCheckIn', () => d.m.prepareForCheckIn(spec.courts));
    const first = await d.addDiscipline(spec.first, 'a');
    await d.start(first);
    let second: DisciplineRun | undefined;
    let pausedMatch: string | undefined;
    let pausedEntry: string | undefined;
    let courtKind = 0;
    for (let turn = 0; turn < 3000; turn += 1) {
      const active = d.activeMatches();
      if (active.length === 0) {
        if (pausedMatch || pausedEntry || (await d.resumeAll())) {
          pausedMatch = pausedEntry = undefined;
          await d.resumeAll();
          continue;
        }
        if (await d.drawRounds()) continue;
        if (!second) {
          second = await d.addDiscipline(spec.second, 'b');
          await d.start(second);
          continue;
        }
        if (d.disciplines.every((run) => run.done)) break;
        continue;
      }
      // The second discipline joins the running tournament after a few results.
      if (!second && turn === 4) {
        second = await d.addDiscipline(spec.second, 'b');
        await d.start(second);
        continue;
      }
      const late = d.disciplines.find((run) => !run.lateDone && run.rounds >= 1 && turn >= (run.spec.lateAt ?? 7));
      if (late) {
        await d.lateCheckIn(late);
        continue;
      }
      if (turn % 11 === 5 && courtKind < 8) {
        await d.courtChange(courtKind % 4);
        courtKind += 1;
        continue;
      }
      if (pausedMatch && random.chance(0.3)) {
        const id = pausedMatch;
        pausedMatch = undefined;
        if (d.reader.matchById(id).state === 'paused') await d.op('resumeMatch', () => d.m.resumeMatch(id));
        continue;
      }
      if (pausedEntry && random.chance(0.3)) {
        const id = pausedEntry;
        pausedEntry = undefined;
        await d.op('unpauseEntry', () => d.m.unpauseEntry(id));
        continue;
      }
      const pick = active[random.below(active.length)];
      if (!pausedMatch && random.chance(0.05)) {
        pausedMatch = pick.matchId;
        await d.op('pauseMatch', () => d.m.pauseMatch(pick.matchId));
        expect(d.reader.matchById(pick.matchId).state, d.where()).toBe('paused');
        expect(
          d.activeMatches().map((a) => a.matchId),
          d.where(),
        ).not.toContain(pick.matchId);
        continue;
      }
      if (!pausedEntry && random.chance(0.04)) {
        const entryId = (pick.entryIds as string[])[random.below(pick.entryIds.length)];
        pausedEntry = entryId;
        await d.op('pauseEntry', () => d.m.pauseEntry(entryId, true));
        expect(d.reader.activeMatchesByEntry(entryId), d.where()).toEqual([]);
        continue;
      }
      await d.saveResult(pick);
      if (random.chance(0.08)) await d.resetLastResult();
    }
    expect(
      d.disciplines.every((run) => run.done),
      d.where('end'),
    ).toBe(true);

    // Nothing is left to play; brackets end with one champion.
    for (const run of d.disciplines) {
      const matches = d.matchesOf(run);
      for (const match of matches)
        expect(['played', 'bye', 'skipped'], `${d.where('end')} ${JSON.stringify(match)}`).toContain(match.state);
      expect(
        matches.some((match) => match.state === 'played'),
        d.where('end'),
      ).toBe(true);
      if (run.fixed)
        for (const group of d.reader.groupsByStage(run.stageId) as Rec[]) {
          const rounds = d.reader.roundsByGroup(group._id) as Rec[];
          const last = d.reader.matchesByRound(rounds[rounds.length - 1]._id) as Rec[];
          const final = last[last.length - 1];
          expect(final.state, `${d.where('end')} final of ${group.name}`).toBe('played');
          expect(final.winner, `${d.where('end')} final of ${group.name}`).toBeGreaterThanOrEqual(0);
        }
    }
    expect(d.activeMatches(), d.where('end')).toEqual([]);
    await d.op('endTournament', () => d.m.endTournament());
    expect(d.m.getMeta('table_soccer').state, d.where()).toBe('finished');
    for (const run of d.disciplines) expect(d.reader.stageById(run.stageId).state, d.where()).toBe('finished');
    d.checkReplay();
  } catch (error) {
    const file = join(tmpdir(), `tournament-driver-${index}-seed-${seed}.json`);
    writeFileSync(file, JSON.stringify(d.log));
    throw new Error(
      `${(error as Error).message}\n(seed ${seed}; the stored log of ${d.log.length} transactions is in ${file})`,
      { cause: error },
    );
  } finally {
    d.destroy();
  }
}

describe('whole tournaments through the TournamentManager facade', () => {
  for (const [index, spec] of CASES.entries())
    it.each(SEEDS)(`${spec.name}, seed %i`, { timeout: 120_000 }, async (seed) => {
      await playTournament(spec, seed, index);
    });
});
