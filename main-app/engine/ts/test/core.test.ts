import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  EngineError,
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  UnknownHandleError,
  buildDefaultStageOptions,
  changeTypes,
  engineCall,
  transactionNames,
  validateTransactionChain,
  type Transaction,
  runLocked,
} from '../../dist/index.mjs';

const T = 'zel:coreFacade001';
const open: Array<{ repos: TournamentRepos; service?: PersistenceService }> = [];

function service(options: ConstructorParameters<typeof PersistenceService>[1] = {}) {
  const repos = new TournamentRepos(T);
  const p = new PersistenceService(repos, options);
  open.push({ repos, service: p });
  p.writer.addTournament({ _id: T, sport: 'table_soccer', name: 'Cup', state: 'planned', options: {} });
  return p;
}

afterEach(() => {
  vi.useRealTimers();
  for (const { repos, service: p } of open.splice(0)) {
    p?.destroy();
    repos.destroy();
  }
});

describe('PersistenceService over the engine', () => {
  it('closes the changes of one quiet period into one transaction named after the first operation', () => {
    vi.useFakeTimers();
    let now = 1_700_000_000_000;
    const p = service({ timestampGenerator: { now: () => now } });
    const seen: Transaction[] = [];
    const sub = p.streams.transactionStream.subscribe((t) => seen.push(t as unknown as Transaction));
    vi.advanceTimersByTime(100);
    expect(seen.map((t) => t.name)).toEqual(['ADD_TOURNAMENT']);

    p.prepareTransaction('FIRST');
    p.writer.addDiscipline(T, { name: 'Singles', shortName: 'S', entryType: 'single' });
    vi.advanceTimersByTime(60);
    p.prepareTransaction('SECOND');
    now += 60;
    p.writer.updateTournament(T, { name: 'Open' });
    vi.advanceTimersByTime(99);
    expect(seen).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(seen).toHaveLength(2);
    expect(seen[1]).toMatchObject({ name: 'FIRST', number: 1, basedOn: seen[0].internalId, timestamp: now });
    expect(seen[1].changes.map((c) => c.change)).toEqual(['ADD_DISCIPLINE', 'UPDATE_TOURNAMENT']);
    expect(seen[1]._id).toBe(`${T}:0000000001:${seen[1].internalId}`);
    sub.unsubscribe();
  });

  it('stamps every transaction it closes with its clock', () => {
    vi.useFakeTimers();
    const now = Date.UTC(2031, 4, 6, 7, 8, 9);
    const p = service({ timestampGenerator: { now: () => now } });
    expect(p.timestampGenerator?.now()).toBe(now);
    p.writer.updateTournament(T, { name: 'Open' });
    expect(p.createTransaction().map((t) => t.timestamp)).toEqual([now]);
    p.writer.updateTournament(T, { name: 'Closed' });
    expect(p.changeHandler.getNewTransactions({ clear: true }).map((t) => t.timestamp)).toEqual([now]);
    p.writer.updateTournament(T, { name: 'Again' });
    vi.advanceTimersByTime(100);
    expect(p.createTransaction().map((t) => t.timestamp)).toEqual([now]);
  });

  it('offers queries and operations as ordinary prototype methods, so spies and wrapping proxies work', async () => {
    const p = service({ manualMode: true });
    const m = new TournamentManager(T, p);
    const methods: Array<[object, string]> = [
      [p.reader, 'tournamentById'],
      [p.writer, 'updateTournament'],
      [m, 'updateTournament'],
    ];
    for (const [object, name] of methods) {
      expect(Object.hasOwn(object, name)).toBe(false);
      expect(Object.getOwnPropertyDescriptor(Object.getPrototypeOf(object), name)).toMatchObject({
        writable: true,
        configurable: true,
      });
    }
    const spy = vi.spyOn(p.reader, 'tournamentById');
    expect(p.reader.tournamentById(T)).toMatchObject({ _id: T });
    expect(spy).toHaveBeenCalledWith(T);
    spy.mockRestore();
    const calls: string[] = [];
    const logged = <O extends object>(target: O): O =>
      new Proxy(target, {
        get(object, key) {
          const value = Reflect.get(object, key);
          if (typeof value !== 'function') return value;
          return (...args: unknown[]) => {
            calls.push(String(key));
            return (value as (...a: unknown[]) => unknown).apply(object, args);
          };
        },
      });
    logged(p.writer).updateTournament(T, { name: 'Proxied' });
    expect(logged(p.reader).tournamentById(T)).toMatchObject({ name: 'Proxied' });
    await logged(m).updateTournament({ name: 'Locked' });
    expect(calls).toEqual(['updateTournament', 'tournamentById', 'updateTournament']);
  });

  it('refuses a destroyed store with a named error', () => {
    const repos = new TournamentRepos(T);
    const handle = repos.handle;
    repos.destroy();
    let caught: unknown;
    try {
      repos.getTournamentId();
    } catch (e) {
      caught = e;
    }
    expect(caught).toBeInstanceOf(UnknownHandleError);
    expect(caught).toMatchObject({
      name: 'UnknownHandleError',
      message: `Unknown TournamentRepos handle: ${handle}`,
      details: { kind: 'TournamentRepos', handle },
    });
  });

  it('answers writer operations with promises that resolve once the changes are applied, errors as rejections', async () => {
    const p = service({ manualMode: true });
    const renamed = p.writer.updateTournament(T, { name: 'Renamed' });
    expect(renamed).toBeInstanceOf(Promise);
    // applied before the call returned
    expect(p.reader.tournamentById(T).name).toBe('Renamed');
    await expect(renamed).resolves.toMatchObject({ _id: T, name: 'Renamed' });
    const refused = p.writer.addStage(T, ['nope'], { name: 'Q' });
    expect(refused).toBeInstanceOf(Promise);
    await expect(refused).rejects.toMatchObject({ message: 'ID Validation failed: discipline (nope) not found' });
    expect(p.reader.stagesByTournament(T)).toEqual([]);
  });

  it('removes a patch field set to undefined and keeps it out of the log', () => {
    const p = service({ manualMode: true });
    p.writer.updateTournament(T, { name: 'Open' });
    p.writer.updateTournament(T, { name: undefined });
    expect(p.reader.tournamentById(T)).not.toHaveProperty('name');
    const [, second] = p.createTransaction()[0].changes;
    expect(second).toEqual({ tournamentId: T, tournament: { name: 'Open' }, change: 'UPDATE_TOURNAMENT' });
  });

  it('sends every own key of a record, "__proto__" too, as the engine keeps it when called directly', async () => {
    const records: Array<[string, string]> = [
      ['a "__proto__" record', '{"__proto__":{"x":1},"name":"Open"}'],
      ['a "__proto__" list', '{"__proto__":[1,2]}'],
      ['"__proto__" nested', '{"meta":{"__proto__":{"y":2},"z":3}}'],
      ['"constructor" and "prototype"', '{"constructor":"c","prototype":"p"}'],
    ];
    for (const [name, text] of records) {
      const patch = JSON.parse(text) as Record<string, unknown>;
      const viaFacade = service({ manualMode: true });
      viaFacade.writer.updateTournament(T, patch);
      const direct = service({ manualMode: true });
      engineCall('writer.updateTournament', { store: direct.store.handle, tournamentId: T, patch });
      const stored = viaFacade.reader.tournamentById(T);
      expect(JSON.stringify(stored), name).toBe(JSON.stringify(direct.reader.tournamentById(T)));
      for (const key of Object.keys(patch))
        expect(Object.prototype.hasOwnProperty.call(stored, key), `${name}: ${key}`).toBe(true);
      const [, change] = viaFacade.createTransaction()[0].changes;
      expect(JSON.stringify(change.tournament), name).toBe(text);
      // Through the manager's facade as well.
      const m = new TournamentManager(T, viaFacade);
      await m.updateTournament(JSON.parse(text) as Record<string, unknown>);
      const [again] = viaFacade.createTransaction()[0].changes;
      expect(JSON.stringify(again.tournament), `${name} (manager)`).toBe(text);
    }
  });

  it('raises engine errors with their texts', async () => {
    const p = service({ manualMode: true });
    await expect(p.writer.updateStage('x', {})).rejects.toThrow('ID Validation failed: stage (x) not found');
    expect(() => p.reader.stageById('x')).toThrow(EngineError);
    await expect(
      p.changeHandler.replayTransaction({ tournamentId: T, number: 5, changes: [] } as unknown as Transaction),
    ).rejects.toThrow('Transaction 5 is not the next transaction. Last transaction number was -1');
  });

  it('replays an incoming transaction only once the tournament lock is free', async () => {
    const p = service({ manualMode: true });
    p.writer.updateTournament(T, { name: 'Open' });
    const [first] = p.createTransaction();
    const copy = new TournamentRepos(T);
    const q = new PersistenceService(copy, { manualMode: true });
    open.push({ repos: copy, service: q });
    let release!: () => void;
    const held = runLocked(T, () => new Promise<void>((resolve) => (release = resolve)));
    const replay = q.changeHandler.replayTransaction(first);
    await Promise.resolve();
    expect(q.changeHandler.getTransactionLog()).toEqual([]);
    release();
    await held;
    expect(await replay).toBe(true);
    expect(q.changeHandler.getTransactionLog().map((t) => t.number)).toEqual([first.number]);
  });

  it('closes a pending local batch before an incoming transaction with flushPending, in the same locked step', async () => {
    vi.useFakeTimers();
    const source = service();
    vi.advanceTimersByTime(100);
    const [created] = source.createTransaction();
    source.writer.updateTournament(T, { name: 'Remote' });
    vi.advanceTimersByTime(100);
    const [incoming] = source.createTransaction();

    const table: Array<[boolean, number[], string]> = [
      // without the flush the local change is logged after the incoming one it preceded
      [false, [0, 1, 2], 'Local'],
      // with it the local change takes number 1 and the incoming one no longer fits
      [true, [0, 1], 'Local'],
    ];
    for (const [flushPending, numbers, name] of table) {
      const copy = new TournamentRepos(T);
      const q = new PersistenceService(copy, {});
      open.push({ repos: copy, service: q });
      q.loadTournament([created]);
      q.writer.updateTournament(T, { name: 'Local' });
      const replay = q.changeHandler.replayTransaction(incoming, { flushPending });
      if (flushPending) await expect(replay).rejects.toThrow('Transaction 1 is not the next transaction');
      else expect(await replay).toBe(true);
      vi.advanceTimersByTime(100);
      const log = q.changeHandler.getTransactionLog();
      expect(log.map((t) => t.number)).toEqual(numbers);
      expect(log[1].internalId === incoming.internalId).toBe(!flushPending);
      if (!flushPending) expect(q.reader.tournamentById(T).name).toBe('Remote');
      else expect(q.reader.tournamentById(T).name).toBe(name);
    }
  });

  it('replays a list in one locked step: its standings are recalculated once and the streams answer once', async () => {
    const p = service({ manualMode: true });
    const m = new TournamentManager(T, p);
    await m.prepareForCheckIn(2);
    const d = await m.addDisciplineWithStage(
      'Singles',
      'S',
      'Swiss',
      'single',
      'swiss',
      buildDefaultStageOptions(),
      {},
    );
    const players = Array.from({ length: 8 }, (_, i) => ({
      _id: `p${i}`,
      type: 'player' as const,
      firstName: 'P',
      lastName: `${i}`,
    }));
    await m.addEntriesToDiscipline(players, d._id);
    await m.startStages([p.reader.stagesByDiscipline(d._id)[0]._id]);
    p.createTransaction();
    const groupId = p.reader.groupsByTournament(T)[0]._id;
    const matches = p.reader.matchesByRound(p.reader.roundIdsByGroup(groupId)[0]);
    const results: Transaction[] = [];
    for (const [i, match] of matches.slice(0, 3).entries()) {
      await m.saveMatchResult(match._id, [[[7, i]]], true);
      results.push(...p.createTransaction());
    }
    expect(results).toHaveLength(3);

    const mirror = (): PersistenceService => {
      const copy = new TournamentRepos(T);
      const q = new PersistenceService(copy, { manualMode: true });
      open.push({ repos: copy, service: q });
      q.loadTournament([...p.changeHandler.getTransactionLog()].slice(0, -results.length));
      return q;
    };
    const asList = mirror();
    const oneByOne = mirror();
    const answers = (q: PersistenceService) => {
      const seen: unknown[] = [];
      q.streams.standingsByGroup(groupId).subscribe((rows) => seen.push(rows));
      return seen;
    };
    const listAnswers = answers(asList);
    const singleAnswers = answers(oneByOne);
    await asList.changeHandler.replayTransactions(results);
    for (const transaction of results) await oneByOne.changeHandler.replayTransaction(transaction);
    expect(listAnswers).toHaveLength(2);
    expect(singleAnswers).toHaveLength(1 + results.length);
    expect(listAnswers.at(-1)).toEqual(singleAnswers.at(-1));
    expect(asList.changeHandler.lastTransactionNumber).toBe(results.at(-1)!.number);
  });

  it('stops a replayed list at a transaction that fails, keeping those before it', async () => {
    const p = service({ manualMode: true });
    p.writer.updateTournament(T, { name: 'One' });
    p.writer.updateTournament(T, { name: 'Two' });
    const [first] = p.createTransaction();
    const copy = new TournamentRepos(T);
    const q = new PersistenceService(copy, { manualMode: true });
    open.push({ repos: copy, service: q });
    const broken = { ...first, number: 7 };
    await expect(q.changeHandler.replayTransactions([first, broken])).rejects.toThrow(
      'Transaction 7 is not the next transaction. Last transaction number was 0',
    );
    expect(q.changeHandler.getTransactionLog().map((t) => t.number)).toEqual([0]);
    expect(q.reader.tournamentById(T).name).toBe('Two');
  });

  it('rebuilds a store from its log and from a snapshot', async () => {
    const p = service({ manualMode: true });
    const d = await p.writer.addDiscipline(T, { name: 'Singles', shortName: 'S', entryType: 'single' });
    await p.writer.addStage(T, [d._id], { name: 'Q', tournamentMode: 'swiss', options: {} });
    await p.writer.addEntriesToDiscipline([{ _id: 'a', type: 'player', firstName: 'A', lastName: 'B' }], T, d._id);
    const log = p.changeHandler.getTransactionLog();

    const copy = new TournamentRepos(T);
    const q = new PersistenceService(copy, { manualMode: true });
    open.push({ repos: copy, service: q });
    q.loadTournament(log);
    expect(q.reader.entryIdsByDiscipline(d._id)).toEqual(['a']);
    expect(q.getCurrentTransactionNumber()).toBe(0);

    const snapshot = p.dump('1.0.0', 'table_soccer');
    const replica = TournamentRepos.createFromDump(snapshot);
    open.push({ repos: replica });
    expect(replica.dump('1.0.0', 'table_soccer').entryRelations).toEqual(snapshot.entryRelations);
  });
});

describe('validateTransactionChain', () => {
  it('sorts the caller list and names the first break', () => {
    const tx = (number: number, basedOn: string | null, internalId: string) =>
      ({ tournamentId: T, number, basedOn, internalId, _id: `${T}:${number}` }) as unknown as Transaction;
    const [one, zero] = [tx(1, 'a', 'b'), tx(0, null, 'a')];
    const list = [one, zero];
    expect(validateTransactionChain(list)).toEqual({ isValid: true });
    expect(list.map((t) => t.number)).toEqual([0, 1]);
    // the caller's own objects, not copies
    expect(list[0]).toBe(zero);
    expect(list[1]).toBe(one);
    const broken = [tx(0, null, 'a'), tx(1, 'a', 'b'), tx(1, 'a', 'c')];
    expect(validateTransactionChain(broken).error).toEqual({
      tournamentId: T,
      errorDetail: 'GAP-IN-TRANSACTION-NUMBERS',
      lastValidTransactionId: `${T}:1`,
      lastValidTransactionNumber: 1,
    });
  });
});

describe('the names the pages translate', () => {
  it('lists the 55 change types and every transaction name once, the manager using only those', async () => {
    const types = changeTypes();
    expect(new Set(types).size).toBe(55);
    expect(types).toContain('ADD_ENTRIES');
    const names = transactionNames();
    expect(new Set(names).size).toBe(names.length);
    expect(names).toEqual(expect.arrayContaining(['CREATE_TOURNAMENT', 'SAVE_MATCH_RESULT', 'IMPORT_TOURNAMENT']));
    const repos = new TournamentRepos(T);
    const p = new PersistenceService(repos, { manualMode: true });
    open.push({ repos, service: p });
    await new TournamentManager(T, p).createTournament('table_soccer', { name: 'Cup' });
    const made = p.createTransaction();
    expect(made.map((t) => t.name)).toEqual(['CREATE_TOURNAMENT']);
    expect(made.flatMap((t) => t.changes.map((c) => c.change)).every((c) => types.includes(c))).toBe(true);
  });
});
