// Writes the standalone display editor's sample tournament: a table soccer swiss of 21 teams of
// two on 6 tables in its third round, made by the engine's own operations and exported as the
// tournament snapshot the editor's preview loads. Run once by hand after the engine is built:
//   node main-app/scripts/sample-tournament.mjs
// and check the written file in.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
  teamId,
} from '../engine/dist/index.mjs';

const OUT = join(import.meta.dirname, '..', 'features', 'display', 'editor', 'sample-tournament.json');
const T = 'zel:displayEditorSample';
const COURTS = 6;
/** Made-up people, two to a team. */
const FIRST = [
  'Ava',
  'Bela',
  'Cato',
  'Dara',
  'Elio',
  'Fenna',
  'Gus',
  'Hedda',
  'Ivo',
  'Juna',
  'Kasimir',
  'Lotte',
  'Mads',
  'Nelia',
  'Oskar',
  'Pia',
  'Quirin',
  'Rosa',
  'Silas',
  'Tilda',
  'Ugo',
];
const LAST = [
  'Amberg',
  'Brenner',
  'Corvin',
  'Dallmer',
  'Eckhardt',
  'Falkner',
  'Grell',
  'Hollmann',
  'Iser',
  'Jarosch',
  'Kettler',
  'Lindqvist',
  'Morandt',
  'Noack',
  'Oswald',
  'Pfeffer',
  'Quast',
  'Reuter',
  'Stiller',
  'Trautmann',
  'Urban',
];
const TARGET_TRANSACTION = 114;
/** Live scores typed in during play: three for each match of the first rounds, then one for running ones. */
const LIVE_SCORES = 62;
const LIVE_STEPS = [[[[2, 1]]], [[[4, 3]]], [[[6, 4]]]];

const store = new TournamentRepos(T, false);
const persistence = new PersistenceService(store, { manualMode: true });
const manager = new TournamentManager(T, persistence);
const reader = persistence.reader;
const step = async (operation) => {
  await operation();
  persistence.createTransaction();
};

await step(() => manager.createTournament('table_soccer', { name: 'Spring Doubles Cup' }));
await step(() => manager.prepareForCheckIn(COURTS));
let disciplineId = '';
await step(async () => {
  const options = { ...buildDefaultStageOptions(), numRoundsPlanned: 5, numPlayersPerTeam: 2 };
  disciplineId = (await manager.addDisciplineWithStage('Open Doubles', 'OD', 'Swiss', 'byp', 'swiss', options, {}))._id;
});
for (let i = 0; i < 21; i++) {
  const players = [0, 1].map((k) => ({
    _id: `sample-p${i * 2 + k + 1}`,
    type: 'player',
    firstName: FIRST[(i * 2 + k) % FIRST.length],
    lastName: LAST[(i * 5 + k * 3) % LAST.length],
  }));
  const team = { _id: teamId(players.map((p) => p._id)), type: 'team', players: players.map((p) => p._id) };
  await step(() => manager.addEntriesToDiscipline([...players, team], disciplineId));
}
const stageId = reader.stagesByDiscipline(disciplineId)[0]._id;
await step(() => manager.startStages([stageId]));

const roundMatches = (roundOrder) =>
  reader
    .matchesByStage(stageId)
    .filter((m) => m.roundOrder === roundOrder && m.state !== 'bye')
    .sort((a, b) => a.order - b.order);
const play = async (match, k) => step(() => manager.saveMatchResult(match._id, [[[7, (match.order + k) % 6]]], true));

/** Plays a round on the tables: the matches on them get their live scores while they last, then a result. */
let live = 0;
const liveScore = async (match, score) => {
  if (live >= LIVE_SCORES) return;
  live++;
  await step(() => manager.saveLiveMatchResult(match._id, score));
};
async function playRound(round) {
  for (let k = 0; roundMatches(round).some((m) => m.state !== 'played');) {
    await step(() => manager.announceAllMatches());
    for (const match of roundMatches(round).filter((m) => m.state === 'running')) {
      for (const score of LIVE_STEPS) await liveScore(match, score);
      await play(match, k++);
    }
  }
}

await playRound(0);
await step(() => manager.newRound(stageId));
await playRound(1);
await step(() => manager.newRound(stageId));
// third round: four matches played, five running on the tables, the sixth table's match placed but not announced
await step(() => manager.announceAllMatches());
const third = () => roundMatches(2);
for (const [k, match] of third()
  .filter((m) => m.state === 'running')
  .slice(0, 4)
  .entries())
  await play(match, k);
await step(() => manager.announceAllMatches());
const running = third().filter((m) => m.state === 'running');
if (running.length > 5) await step(() => manager.unannounceMatch(running[running.length - 1]._id));
for (const match of third().filter((m) => m.state === 'running')) await liveScore(match, LIVE_STEPS[0]);
const someone = third().find((m) => m.state === 'running');
await step(() => manager.reannounce(someone.entryIds[0], someone._id));

if (persistence.changeHandler.lastTransactionNumber !== TARGET_TRANSACTION)
  throw new Error(`The sample ends at transaction ${persistence.changeHandler.lastTransactionNumber}`);

const snapshot = manager.getSnapshot('3.0.0', 'table_soccer');
const states = {};
for (const m of snapshot.matches) states[m.state] = (states[m.state] ?? 0) + 1;
console.log('transaction', snapshot.transactionNumber, 'matches', snapshot.matches.length, states);
console.log(
  'rounds',
  snapshot.rounds.length,
  'courts',
  snapshot.courts.length,
  'assignments',
  snapshot.courtAssignments.length,
  'active',
  snapshot.activeMatches.length,
  'reannouncements',
  snapshot.reannouncements.length,
);
writeFileSync(OUT, JSON.stringify(snapshot, null, 2) + '\n');
persistence.destroy();
store.destroy();
