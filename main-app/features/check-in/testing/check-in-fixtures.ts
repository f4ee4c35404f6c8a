// Check-in tournaments built with the real engine for the tests of entry names, dialogs and lists.
import { buildDefaultStageOptions, type Entry, type TournamentManager } from '@zel/engine';
import { EngineTournament, tournamentServiceOf } from '../../display/testing';

export const player = (id: string, firstName: string, lastName: string, extra: Partial<Entry> = {}): Entry => ({
  _id: id,
  type: 'player',
  firstName,
  lastName,
  ...extra,
});

export const team = (id: string, members: Array<string | null>): Entry => ({ _id: id, type: 'team', players: members });

/** One manager call as a test saw it. */
export interface ManagerCall {
  name: string;
  args: unknown[];
}

/** The manager, every call recorded before it runs in the engine. */
export function recordingManager(manager: TournamentManager, calls: ManagerCall[]): TournamentManager {
  return new Proxy(manager, {
    get(target, key, receiver) {
      const value = Reflect.get(target, key, receiver);
      if (typeof value !== 'function' || typeof key !== 'string') return value;
      return (...args: unknown[]) => {
        calls.push({ name: key, args: structuredClone(args) });
        return (value as (...a: unknown[]) => unknown).apply(target, args);
      };
    },
  });
}

/** A tournament in check-in whose stores report changes, with the window service over it. */
export class CheckInTournament extends EngineTournament {
  readonly calls: ManagerCall[] = [];
  private service?: ReturnType<typeof tournamentServiceOf>;

  constructor(tournamentId = 'zel:check-in') {
    super(tournamentId, true);
  }

  /** A planned swiss discipline of the entry type, holding the given entries. */
  async discipline(name: string, entryType: 'single' | 'dyp' | 'byp' | 'team_name', entries: Entry[] = []) {
    const discipline = await this.manager.addDisciplineWithStage(
      name,
      name.slice(0, 1),
      'Qualification',
      entryType,
      'swiss',
      buildDefaultStageOptions(),
      {},
    );
    if (entries.length) await this.manager.addEntriesToDiscipline(entries, discipline._id);
    return discipline;
  }

  /** The open-tournament service of this window: reader, streams, and the recording manager. */
  windowService() {
    this.service ??= tournamentServiceOf(this);
    return Object.assign(this.service, {
      manager: recordingManager(this.manager, this.calls),
      tournamentId: this.tournamentId,
    });
  }

  /** The recorded calls of these manager operations, in order. */
  callsOf(...names: string[]): ManagerCall[] {
    return this.calls.filter((call) => names.includes(call.name));
  }

  override destroy(): void {
    this.service?.destroy();
    super.destroy();
  }
}
