// Tokens of the identity module (id, access and refresh JWTs) and their check
// on the service's own requests. Token texts are never logged.
import { randomUUID } from 'node:crypto';
import { SignJWT, jwtVerify, errors as joseErrors } from 'jose';

export const REFRESH_LIFETIME_SECONDS = 30 * 24 * 3600;

export class TokenError extends Error {
  constructor(message, expired = false) {
    super(message);
    this.name = 'TokenError';
    this.expired = expired;
  }
}

function sign(ctx, claims, lifetimeSeconds) {
  const nowSeconds = Math.floor(ctx.clock.now() / 1000);
  return new SignJWT({ ...claims, jti: randomUUID() })
    .setProtectedHeader({ alg: ctx.keys.alg, kid: ctx.keys.kid })
    .setIssuer(ctx.issuer())
    .setIssuedAt(nowSeconds)
    .setExpirationTime(nowSeconds + lifetimeSeconds)
    .sign(ctx.keys.privateKey);
}

/**
 * The three tokens of a sign-in (`withRefresh` false: a renewal keeps its refresh token).
 * `sid` names the session; its tokens carry it, and the refresh token the account's
 * token epoch (a password change starts a new one).
 */
export async function issueTokens(ctx, user, clientId, withRefresh = true, sid = randomUUID()) {
  const nowSeconds = Math.floor(ctx.clock.now() / 1000);
  const groups = user.groups ?? [];
  const common = { sub: user.sub, email: user.email, sid, ...(groups.length ? { 'cognito:groups': groups } : {}) };
  const lifetime = ctx.tokenLifetimeSeconds;
  const result = {
    AccessToken: await sign(
      ctx,
      { ...common, token_use: 'access', client_id: clientId ?? '', username: user.username, auth_time: nowSeconds },
      lifetime,
    ),
    IdToken: await sign(
      ctx,
      {
        ...common,
        token_use: 'id',
        aud: clientId ?? '',
        email_verified: user.emailVerified === true,
        'cognito:username': user.username,
        auth_time: nowSeconds,
      },
      lifetime,
    ),
    ExpiresIn: lifetime,
    TokenType: 'Bearer',
  };
  if (withRefresh)
    result.RefreshToken = await sign(
      ctx,
      { sub: user.sub, token_use: 'refresh', sid, epoch: user.tokenEpoch ?? 0 },
      REFRESH_LIFETIME_SECONDS,
    );
  return result;
}

/** Verifies signature, issuer, expiry (on the service's clock) and use; gives the claims. */
export async function verifyToken(ctx, token, use = 'access') {
  if (typeof token !== 'string' || token.split('.').length !== 3) throw new TokenError('Malformed token');
  let payload;
  try {
    ({ payload } = await jwtVerify(token, ctx.keys.publicKey, {
      issuer: ctx.issuer(),
      currentDate: new Date(ctx.clock.now()),
      algorithms: [ctx.keys.alg],
    }));
  } catch (e) {
    if (e instanceof joseErrors.JWTExpired) throw new TokenError('Token expired', true);
    throw new TokenError('Invalid token');
  }
  if (payload.token_use !== use || typeof payload.sub !== 'string') throw new TokenError('Invalid token');
  return payload;
}

export const groupsOf = (claims) => (Array.isArray(claims['cognito:groups']) ? claims['cognito:groups'] : []);
