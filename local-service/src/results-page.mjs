// The public result pages: `/results/<sport>/<slug>` shows the page's name, its logos and,
// for every synchronised tournament of its owner that is shared on the result page, the
// tournament's name and standings, computed by replaying the tournament's log with the engine.
// Every user text is escaped; logos are served with their checked type and `nosniff`.
import express from 'express';

const SEP = '\u0001';
const ENGINE_ENTRY = new URL('../../main-app/engine/dist/index.mjs', import.meta.url);
const TRANSACTION_FIELDS = [
  '_id',
  'tournamentId',
  'timestamp',
  'changes',
  'format',
  'number',
  'basedOn',
  'name',
  'internalId',
];

export const escapeHtml = (value) =>
  String(value ?? '').replace(
    /[&<>"']/g,
    (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c],
  );

let enginePromise = null;
const engine = () => (enginePromise ??= import(ENGINE_ENTRY.href));

/** The shared tournament's name and its standings per stage, or null when it is not shared. */
async function tournamentResults(rows) {
  const { PersistenceService, TournamentRepos } = await engine();
  const tournamentId = rows[0].tournamentId;
  const store = new TournamentRepos(tournamentId, false);
  const persistence = new PersistenceService(store, { manualMode: true });
  try {
    const transactions = rows.map((row) => Object.fromEntries(TRANSACTION_FIELDS.map((f) => [f, row[f]])));
    persistence.loadTournament(transactions);
    const reader = persistence.reader;
    const tournament = reader.tournamentById(tournamentId);
    if (tournament?.options?.shareOnResultPage !== true) return null;
    const stages = [];
    for (const stage of reader.stagesByTournament(tournamentId)) {
      if (stage.state === 'planned') continue;
      const discipline = reader.disciplineNameByStage(stage._id);
      // In the engine's order of places.
      const groups = reader.groupsByStage(stage._id).map((group) =>
        [...reader.standingsByGroup(group._id)]
          .sort((a, b) => a.rank - b.rank)
          .map((row) => ({
            place: row.rank,
            name: reader.entryDisplayName(reader.entryOrNullById(row.entryId)),
            points: row.points,
            matches: row.matches,
          })),
      );
      stages.push({ name: [discipline?.name, stage.name].filter(Boolean).join(' – '), groups });
    }
    return { name: tournament.name, date: tournament.date ?? '', stages };
  } finally {
    persistence.destroy();
    store.destroy();
  }
}

function render(page, origin, tournaments) {
  const logo = (theme) =>
    page.logos?.[theme]
      ? `<img class="logo ${theme}" alt="${escapeHtml(page.name)} logo" src="${escapeHtml(
          `${origin}/results/${page.sport}/${encodeURIComponent(page.slug)}/logo/${theme}?v=${page.logos[theme]}`,
        )}">`
      : '';
  const table = (rows) =>
    `<table><thead><tr><th>#</th><th>Name</th><th>Matches</th><th>Points</th></tr></thead><tbody>${rows
      .map(
        (r) =>
          `<tr><td>${escapeHtml(r.place)}</td><td>${escapeHtml(r.name)}</td><td>${escapeHtml(r.matches)}</td><td>${escapeHtml(r.points)}</td></tr>`,
      )
      .join('')}</tbody></table>`;
  const sections = tournaments
    .map(
      (t) =>
        `<section class="tournament"><h2>${escapeHtml(t.name)}</h2>${t.stages
          .map((s) => `<h3>${escapeHtml(s.name)}</h3>${s.groups.map(table).join('')}`)
          .join('')}</section>`,
    )
    .join('');
  return `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>${escapeHtml(page.name)}</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>body{font-family:sans-serif;margin:24px}table{border-collapse:collapse;margin:8px 0 24px}td,th{padding:4px 12px;border-bottom:1px solid #ccc;text-align:left}.logo{max-width:266px;max-height:68px}.logo.dark{background:#222}</style>
</head><body><header>${logo('light')}${logo('dark')}<h1>${escapeHtml(page.name)}</h1></header>
<main>${sections || '<p class="empty">No tournaments published yet.</p>'}</main></body></html>`;
}

export function resultsRouter(ctx) {
  const router = express.Router();
  // Replays by tournament and its latest row: a page shows the same log only once.
  const cache = new Map();

  const pageOf = (sport, slug) => {
    const owner = ctx.storage.getDoc('result-slug', `${sport}${SEP}${slug}`);
    return owner ? ctx.storage.getDoc('result-page', `${sport}${SEP}${owner.userId}`) : null;
  };

  router.get('/results/:sport/:slug/logo/:theme', (req, res) => {
    const page = pageOf(req.params.sport, req.params.slug);
    const logo = page && ctx.storage.getDoc('logo', `${page.sport}${SEP}${page.slug}${SEP}${req.params.theme}`);
    if (!logo) return res.status(404).json({ message: 'No such logo' });
    res.set('Content-Type', logo.type);
    res.set('X-Content-Type-Options', 'nosniff');
    res.set('Cross-Origin-Resource-Policy', 'cross-origin');
    if (logo.type === 'image/svg+xml') res.set('Content-Security-Policy', 'sandbox');
    res.send(Buffer.from(logo.data, 'base64'));
  });

  router.get('/results/:sport/:slug', async (req, res, next) => {
    try {
      const page = pageOf(req.params.sport, req.params.slug);
      if (!page) return res.status(404).type('text/plain').send('No result page at this address');
      const tournaments = [];
      for (const { tournamentId, latestId } of ctx.storage.summaries(page.userId, page.sport)) {
        if (!latestId) continue;
        const key = `${page.userId}${SEP}${page.sport}${SEP}${tournamentId}`;
        let hit = cache.get(key);
        if (hit?.latestId !== latestId) {
          const rows = ctx.storage.allRows(page.userId, page.sport, tournamentId).filter((r) => !r.sync?.deleted);
          let results = null;
          try {
            results = rows.length ? await tournamentResults(rows) : null;
          } catch (e) {
            ctx.log.warn(`local service: result page replay of ${tournamentId} failed: ${e.message}`);
          }
          hit = { latestId, results };
          cache.set(key, hit);
        }
        if (hit.results) tournaments.push(hit.results);
      }
      res.set('X-Content-Type-Options', 'nosniff');
      res.set('Content-Security-Policy', "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'");
      res.type('text/html').send(render(page, `${req.protocol}://${req.get('host')}`, tournaments));
    } catch (e) {
      next(e);
    }
  });
  return router;
}
