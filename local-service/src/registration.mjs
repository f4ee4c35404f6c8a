// The registration service's stand-in: the checked-in participants of a tournament, as the
// tests put them in through the control routes. It asks for no token (the real service does
// not either) and answers the app's origins by CORS like every route of this service.
import express from 'express';

export const MAX_REGISTRATIONS = 5000;

export function registrationRouter(ctx) {
  const router = express.Router();
  router.get('/registration/tournaments/:tournamentId/teams/checked-in', (req, res) =>
    res.json(ctx.registrations.get(req.params.tournamentId) ?? []),
  );
  return router;
}
