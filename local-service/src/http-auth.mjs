// The acting user of a request to the service's HTTP API: `Authorization` holds
// the bare access token; `x-zel-user-id-override` lets an administrator act
// for another user.
import { TokenError, groupsOf, verifyToken } from './tokens.mjs';

export const OVERRIDE_HEADER = 'x-zel-user-id-override';

/** Who acts with these credentials, or an {status, message} refusal. */
export async function actorFor(ctx, token, override) {
  let claims;
  try {
    claims = await verifyToken(ctx, token, 'access');
  } catch (e) {
    if (e instanceof TokenError) return { refused: { status: 401, message: e.expired ? 'Token expired' : 'Unauthorized' } };
    throw e;
  }
  const groups = groupsOf(claims);
  const actor = { sub: claims.sub, userId: claims.sub, email: claims.email, groups, expires: claims.exp * 1000 };
  if (override !== undefined && override !== null && override !== '') {
    if (typeof override !== 'string' || !groups.includes('admin'))
      return { refused: { status: 403, message: 'Access denied' } };
    actor.userId = override;
    actor.overridden = true;
  }
  return { actor };
}

export function requireUser(ctx) {
  return async (req, res, next) => {
    try {
      const { actor, refused } = await actorFor(ctx, req.get('authorization') ?? '', req.get(OVERRIDE_HEADER));
      if (refused) return res.status(refused.status).json({ message: refused.message });
      req.actor = actor;
      next();
    } catch (e) {
      next(e);
    }
  };
}
