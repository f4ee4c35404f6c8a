// Optional arguments of the manager's operations: left out, they are not sent,
// so the engine takes its defaults; a field set to undefined inside a patch
// still removes that field.
import { afterEach, describe, expect, it } from 'vitest';

import { PersistenceService, TournamentManager, TournamentRepos, buildDefaultStageOptions } from '../../dist/index.mjs';

const T = 'zel:managerArgs01';
const open: Array<{ repos: TournamentRepos; service: PersistenceService }> = [];

function manager() {
  const repos = new TournamentRepos(T);
  const service = new PersistenceService(repos, { manualMode: true });
  open.push({ repos, service });
  return new TournamentManager(T, service);
}

afterEach(() => {
  for (const { repos, service } of open.splice(0)) {
    service.destroy();
    repos.destroy();
  }
});

describe('TournamentManager optional arguments', () => {
  it('numbers new courts on from the existing ones when no start is given', async () => {
    const m = manager();
    await m.createTournament('table_soccer');
    await m.prepareForCheckIn(4);
    const added = await m.addCourts(2);
    expect(added.map((court) => [court['number'], court['name']])).toEqual([
      [5, '5'],
      [6, '6'],
    ]);
    const again = await m.addCourts(1, undefined);
    expect(again.map((court) => court['name'])).toEqual(['7']);
  });

  it('starts a stage with flags left undefined as with their defaults', async () => {
    const m = manager();
    await m.createTournament('table_soccer');
    await m.prepareForCheckIn(1);
    const d = (await m.addDisciplineWithStage('S', 'S', 'Q', 'single', 'rounds', buildDefaultStageOptions(), {}))
      ._id as string;
    const players = [1, 2, 3, 4].map((i) => ({
      _id: `p${i}`,
      type: 'player' as const,
      firstName: 'P',
      lastName: `${i}`,
    }));
    await m.addEntriesToDiscipline(players, d, undefined, undefined);
    const stage = m.persistence.reader.stagesByDiscipline(d)[0]._id as string;
    await m.startStages([stage], { skipGroupCreation: true, force: undefined });
    expect(m.persistence.reader.stageById(stage).state).toBe('running');
    await m.markParticipant('p1', 'red', undefined, undefined);
    await m.pauseEntry('p2');
    expect(m.persistence.reader.entryById('p2').paused).toBe(true);
  });

  it('still removes a patch field set to undefined', async () => {
    const m = manager();
    await m.createTournament('table_soccer', { name: 'Cup', description: 'Old' });
    expect(m.persistence.reader.tournamentById(T).description).toBe('Old');
    await m.updateTournament({ description: undefined });
    expect(m.persistence.reader.tournamentById(T)).not.toHaveProperty('description');
    expect(m.persistence.reader.tournamentById(T).name).toBe('Cup');
  });
});
