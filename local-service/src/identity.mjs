// Identity stand-in: the X-Amz-Target JSON protocol that the identity client
// library speaks to a user pool, for sign-in with USER_PASSWORD_AUTH (the
// password travels over the loopback connection and is kept only as a salted
// scrypt hash). Answers and error names are the hosted service's.
import { randomBytes, randomInt, randomUUID, scrypt, timingSafeEqual } from 'node:crypto';
import { promisify } from 'node:util';
import express from 'express';

import { issueTokens, verifyToken } from './tokens.mjs';

const scryptAsync = promisify(scrypt);
const TARGET_PREFIX = 'AWSCognitoIdentityProviderService.';
const SIGNUP_CODE_LIFETIME_MS = 24 * 3600 * 1000;
const RESET_CODE_LIFETIME_MS = 3600 * 1000;
const CHALLENGE_SESSION_LIFETIME_MS = 3 * 60 * 1000;
const MIN_PASSWORD_LENGTH = 8;
// Guessing: a code is dead after this many wrong tries; at most this many codes of one
// purpose are sent to an account within the window.
export const CODE_ATTEMPTS = 5;
export const CODES_PER_WINDOW = 10;
const CODE_WINDOW_MS = 3600 * 1000;
// Passwords: this many wrong ones are free, then each further one waits twice as long
// as the one before (1 s, 2 s, 4 s ...), at most the longest wait.
export const FREE_PASSWORD_FAILURES = 5;
const LONGEST_PASSWORD_WAIT_MS = 15 * 60 * 1000;
const looksLikeEmail = (text) => String(text).includes('@');

export class IdentityError extends Error {
  constructor(type, message, status = 400) {
    super(message);
    this.type = type;
    this.status = status;
  }
}

const fail = (type, message) => {
  throw new IdentityError(type, message);
};

export async function hashPassword(password) {
  const salt = randomBytes(16);
  const hash = await scryptAsync(password, salt, 64);
  return { salt: salt.toString('base64'), hash: hash.toString('base64') };
}

async function hashMatches(stored, password) {
  if (typeof password !== 'string' || !stored) return false;
  const expected = Buffer.from(stored.hash, 'base64');
  const actual = await scryptAsync(password, Buffer.from(stored.salt, 'base64'), expected.length);
  return timingSafeEqual(expected, actual);
}

/** How long after its last failure an account with `failures` wrong passwords waits. */
export function passwordWaitMs(failures) {
  if (failures < FREE_PASSWORD_FAILURES) return 0;
  return Math.min(1000 * 2 ** (failures - FREE_PASSWORD_FAILURES), LONGEST_PASSWORD_WAIT_MS);
}

/**
 * Checks the account's password, counting failures per account. While the account
 * waits, no password is tried. The try is counted before the (slow) hash, so that
 * parallel guesses wait as well; a match clears the count.
 */
async function passwordMatches(ctx, user, password) {
  const current = ctx.storage.getUser(user.key) ?? user;
  const { count = 0, last = 0 } = current.passwordFailures ?? {};
  if (ctx.clock.now() < last + passwordWaitMs(count)) fail('NotAuthorizedException', 'Password attempts exceeded');
  current.passwordFailures = { count: count + 1, last: ctx.clock.now() };
  ctx.storage.putUser(current);
  const matches = await hashMatches(current.password, password);
  const fresh = ctx.storage.getUser(user.key) ?? current;
  // The wait runs from the answer on.
  if (matches) delete fresh.passwordFailures;
  else fresh.passwordFailures = { count: fresh.passwordFailures?.count ?? 1, last: ctx.clock.now() };
  ctx.storage.putUser(fresh);
  delete user.passwordFailures;
  return matches;
}

function checkPolicy(password) {
  if (typeof password !== 'string' || password.length < MIN_PASSWORD_LENGTH)
    fail('InvalidPasswordException', 'Password did not conform with policy: Password not long enough');
  if (/^\s|\s$/.test(password)) fail('InvalidParameterException', 'Password must not begin or end with a blank');
}

const userKey = (name) => String(name).trim().toLowerCase();

function required(body, ...names) {
  for (const name of names) {
    const value = name.split('.').reduce((o, k) => (o && typeof o === 'object' ? o[k] : undefined), body);
    if (typeof value !== 'string' || value === '')
      fail('InvalidParameterException', `Missing required parameter ${name.split('.').pop()}`);
  }
}

/** The account named by a user name or by its e-mail alias (first, for texts with "@"). */
function findAccount(ctx, name) {
  const key = userKey(name);
  const byName = () => ctx.storage.getUser(key);
  const byAlias = () => ctx.storage.findUser((u) => u.confirmed && !u.aliasMoved && userKey(u.email ?? '') === key);
  return looksLikeEmail(key) ? (byAlias() ?? byName()) : (byName() ?? byAlias());
}

function mustFindAccount(ctx, name) {
  const user = findAccount(ctx, name);
  if (!user) fail('UserNotFoundException', 'User does not exist.');
  return user;
}

const maskedEmail = (email) => {
  const [local, domain = ''] = String(email).split('@');
  return `${local.slice(0, 1)}***@${domain.slice(0, 1)}***`;
};

const delivery = (user) => ({
  CodeDeliveryDetails: { AttributeName: 'email', DeliveryMedium: 'EMAIL', Destination: maskedEmail(user.email) },
});

/** Makes a code for `purpose`, keeps it on the account, "sends" it (log under `make run`, readable by tests). */
function newCode(ctx, user, purpose) {
  const now = ctx.clock.now();
  const sent = (user.codesSent?.[purpose] ?? []).filter((at) => at > now - CODE_WINDOW_MS);
  if (sent.length >= CODES_PER_WINDOW)
    fail('LimitExceededException', 'Attempt limit exceeded, please try after some time.');
  user.codesSent = { ...(user.codesSent ?? {}), [purpose]: [...sent, now] };
  const code = String(randomInt(0, 1_000_000)).padStart(6, '0');
  const lifetime = purpose === 'signup' ? SIGNUP_CODE_LIFETIME_MS : RESET_CODE_LIFETIME_MS;
  user.codes = { ...(user.codes ?? {}), [purpose]: { code, expires: now + lifetime, failures: 0 } };
  const last = ctx.lastCodes.get(userKey(user.email)) ?? {};
  ctx.lastCodes.set(userKey(user.email), { ...last, [purpose]: code });
  if (ctx.logCodes) {
    const what = purpose === 'signup' ? 'verification code' : 'password reset code';
    ctx.log.info(`local service: ${what} for ${user.email}: ${code}`);
  }
  return code;
}

/** Takes the account's code of `purpose`; a wrong one is counted, and after CODE_ATTEMPTS the code is dead. */
function useCode(ctx, user, purpose, code) {
  const stored = user.codes?.[purpose];
  if (stored && (stored.failures ?? 0) >= CODE_ATTEMPTS)
    fail('LimitExceededException', 'Attempt limit exceeded, please try after some time.');
  if (!stored || stored.code !== String(code)) {
    if (stored) {
      stored.failures = (stored.failures ?? 0) + 1;
      ctx.storage.putUser(user);
    }
    fail('CodeMismatchException', 'Invalid verification code provided, please try again.');
  }
  if (stored.expires < ctx.clock.now())
    fail('ExpiredCodeException', 'Invalid code provided, please request a code again.');
  delete user.codes[purpose];
}

/** The account of an access token and the token's claims. */
async function accessUser(ctx, token) {
  let claims;
  try {
    claims = await verifyToken(ctx, token, 'access');
  } catch (e) {
    fail('NotAuthorizedException', e.expired ? 'Access Token has expired' : 'Invalid Access Token');
  }
  const user = ctx.storage.findUser((u) => u.sub === claims.sub);
  if (!user) fail('NotAuthorizedException', 'Access Token has been revoked');
  return { user, claims };
}

/**
 * Whether a refresh token no longer renews: a password change ends every session's
 * renewal but that of the session that made the change (a reset ends them all).
 */
function refreshRevoked(user, claims) {
  if (!user) return true;
  // Tokens from before sessions were counted.
  if (typeof claims.epoch !== 'number')
    return (user.tokenEpoch ?? 0) > 0 || (user.passwordChangedAt ?? 0) > claims.iat * 1000;
  if (claims.epoch === (user.tokenEpoch ?? 0)) return false;
  return !(typeof user.keptSession === 'string' && claims.sid === user.keptSession);
}

/** A new password on the stored account; `keptSession` is the session id that keeps renewing. */
async function setPassword(ctx, key, password, keptSession = null) {
  const hashed = await hashPassword(password);
  const user = ctx.storage.getUser(key);
  user.password = hashed;
  user.passwordChangedAt = ctx.clock.now();
  user.tokenEpoch = (user.tokenEpoch ?? 0) + 1;
  user.keptSession = keptSession;
  delete user.passwordFailures;
  return user;
}

/** Creates an account directly (tests' control route and sign-up share it). */
export async function createAccount(
  ctx,
  { username, email, password, groups = [], confirmed = true, newPasswordRequired = false },
) {
  const key = userKey(username);
  if (ctx.storage.getUser(key)) fail('UsernameExistsException', 'User already exists');
  const user = {
    key,
    username: String(username).trim(),
    sub: randomUUID(),
    email: String(email).trim(),
    emailVerified: confirmed,
    confirmed,
    status: newPasswordRequired ? 'FORCE_CHANGE_PASSWORD' : confirmed ? 'CONFIRMED' : 'UNCONFIRMED',
    groups: [...groups],
    password: await hashPassword(password),
    codes: {},
    created: ctx.clock.now(),
  };
  return user;
}

const operations = {
  async SignUp(ctx, body) {
    required(body, 'ClientId', 'Username', 'Password');
    const email = (body.UserAttributes ?? []).find((a) => a?.Name === 'email')?.Value;
    if (typeof email !== 'string' || !/^[^\s@]+@[^\s@]+$/.test(email.trim()))
      fail('InvalidParameterException', 'Invalid email address format.');
    checkPolicy(body.Password);
    // A user name that reads as an e-mail address is the account's own address, and no
    // account's address is another's user name: sign-in and codes by address stay with its owner.
    const name = userKey(body.Username);
    if (looksLikeEmail(name) && name !== userKey(email))
      fail('InvalidParameterException', 'Username cannot be of email format, unless it is the email address given.');
    if (ctx.storage.findUser((u) => userKey(u.email ?? '') === name))
      fail('UsernameExistsException', 'User already exists');
    const user = await createAccount(ctx, {
      username: body.Username,
      email,
      password: body.Password,
      confirmed: false,
    });
    newCode(ctx, user, 'signup');
    ctx.storage.putUser(user);
    return { UserConfirmed: false, UserSub: user.sub, ...delivery(user) };
  },

  async ConfirmSignUp(ctx, body) {
    required(body, 'ClientId', 'Username', 'ConfirmationCode');
    const user = mustFindAccount(ctx, body.Username);
    if (user.confirmed) fail('NotAuthorizedException', 'User cannot be confirmed. Current status is CONFIRMED');
    useCode(ctx, user, 'signup', body.ConfirmationCode);
    const aliasOwner = ctx.storage.findUser(
      (u) => u.key !== user.key && u.confirmed && userKey(u.email) === userKey(user.email),
    );
    if (aliasOwner) {
      if (body.ForceAliasCreation !== true) fail('AliasExistsException', 'An account with the email already exists.');
      // The e-mail alias moves to the newly confirmed account.
      aliasOwner.emailVerified = false;
      aliasOwner.aliasMoved = true;
    }
    user.confirmed = true;
    user.emailVerified = true;
    user.status = 'CONFIRMED';
    ctx.storage.transaction(() => {
      if (aliasOwner) ctx.storage.putUser(aliasOwner);
      ctx.storage.putUser(user);
    });
    return {};
  },

  async ResendConfirmationCode(ctx, body) {
    required(body, 'ClientId', 'Username');
    const user = mustFindAccount(ctx, body.Username);
    if (user.confirmed) fail('InvalidParameterException', 'User is already confirmed.');
    newCode(ctx, user, 'signup');
    ctx.storage.putUser(user);
    return delivery(user);
  },

  async InitiateAuth(ctx, body) {
    required(body, 'ClientId', 'AuthFlow');
    const params = body.AuthParameters ?? {};
    if (body.AuthFlow === 'USER_PASSWORD_AUTH') {
      required(body, 'AuthParameters.USERNAME', 'AuthParameters.PASSWORD');
      const user = mustFindAccount(ctx, params.USERNAME);
      if (!(await passwordMatches(ctx, user, params.PASSWORD)))
        fail('NotAuthorizedException', 'Incorrect username or password.');
      if (!user.confirmed) fail('UserNotConfirmedException', 'User is not confirmed.');
      if (user.status === 'FORCE_CHANGE_PASSWORD') {
        const session = randomBytes(32).toString('base64url');
        ctx.challengeSessions.set(session, { key: user.key, expires: ctx.clock.now() + CHALLENGE_SESSION_LIFETIME_MS });
        return {
          ChallengeName: 'NEW_PASSWORD_REQUIRED',
          Session: session,
          ChallengeParameters: {
            USER_ID_FOR_SRP: user.username,
            requiredAttributes: '[]',
            userAttributes: JSON.stringify({ email: user.email, email_verified: String(user.emailVerified) }),
          },
        };
      }
      return { AuthenticationResult: await issueTokens(ctx, user, body.ClientId), ChallengeParameters: {} };
    }
    if (body.AuthFlow === 'REFRESH_TOKEN_AUTH' || body.AuthFlow === 'REFRESH_TOKEN') {
      required(body, 'AuthParameters.REFRESH_TOKEN');
      let claims;
      try {
        claims = await verifyToken(ctx, params.REFRESH_TOKEN, 'refresh');
      } catch (e) {
        fail('NotAuthorizedException', e.expired ? 'Refresh Token has expired' : 'Invalid Refresh Token');
      }
      const user = ctx.storage.findUser((u) => u.sub === claims.sub);
      if (refreshRevoked(user, claims)) fail('NotAuthorizedException', 'Refresh Token has been revoked');
      return {
        AuthenticationResult: await issueTokens(ctx, user, body.ClientId, false, claims.sid),
        ChallengeParameters: {},
      };
    }
    fail('InvalidParameterException', `Unsupported authentication flow ${String(body.AuthFlow)}`);
  },

  async RespondToAuthChallenge(ctx, body) {
    required(body, 'ClientId', 'ChallengeName', 'Session');
    if (body.ChallengeName !== 'NEW_PASSWORD_REQUIRED')
      fail('InvalidParameterException', `Unsupported challenge ${String(body.ChallengeName)}`);
    required(body, 'ChallengeResponses.USERNAME', 'ChallengeResponses.NEW_PASSWORD');
    const session = ctx.challengeSessions.get(body.Session);
    const user = session && session.expires >= ctx.clock.now() ? ctx.storage.getUser(session.key) : null;
    if (
      !user ||
      (userKey(body.ChallengeResponses.USERNAME) !== user.key &&
        userKey(body.ChallengeResponses.USERNAME) !== userKey(user.email))
    )
      fail('NotAuthorizedException', 'Invalid session for the user, session is expired.');
    checkPolicy(body.ChallengeResponses.NEW_PASSWORD);
    ctx.challengeSessions.delete(body.Session);
    user.password = await hashPassword(body.ChallengeResponses.NEW_PASSWORD);
    user.status = 'CONFIRMED';
    ctx.storage.putUser(user);
    return { AuthenticationResult: await issueTokens(ctx, user, body.ClientId), ChallengeParameters: {} };
  },

  async ForgotPassword(ctx, body) {
    required(body, 'ClientId', 'Username');
    const user = mustFindAccount(ctx, body.Username);
    newCode(ctx, user, 'reset');
    ctx.storage.putUser(user);
    return delivery(user);
  },

  async ConfirmForgotPassword(ctx, body) {
    required(body, 'ClientId', 'Username', 'ConfirmationCode', 'Password');
    const user = mustFindAccount(ctx, body.Username);
    checkPolicy(body.Password);
    useCode(ctx, user, 'reset', body.ConfirmationCode);
    // The code is spent before the (slow) hash, so that it sets one password only.
    ctx.storage.putUser(user);
    const changed = await setPassword(ctx, user.key, body.Password);
    if (changed.status === 'FORCE_CHANGE_PASSWORD') changed.status = 'CONFIRMED';
    ctx.storage.putUser(changed);
    return {};
  },

  async ChangePassword(ctx, body) {
    required(body, 'AccessToken', 'PreviousPassword', 'ProposedPassword');
    const { user, claims } = await accessUser(ctx, body.AccessToken);
    checkPolicy(body.ProposedPassword);
    if (!(await passwordMatches(ctx, user, body.PreviousPassword)))
      fail('NotAuthorizedException', 'Incorrect username or password.');
    ctx.storage.putUser(await setPassword(ctx, user.key, body.ProposedPassword, claims.sid ?? null));
    return {};
  },

  async GetUser(ctx, body) {
    required(body, 'AccessToken');
    const { user } = await accessUser(ctx, body.AccessToken);
    return {
      Username: user.username,
      UserAttributes: [
        { Name: 'sub', Value: user.sub },
        { Name: 'email', Value: user.email },
        { Name: 'email_verified', Value: String(user.emailVerified === true) },
      ],
    };
  },
};

export function identityRouter(ctx) {
  const router = express.Router();
  router.post('/', express.json({ type: () => true, limit: '1mb' }), async (req, res) => {
    res.type('application/x-amz-json-1.1');
    const target = req.get('X-Amz-Target') ?? '';
    const name = target.startsWith(TARGET_PREFIX) ? target.slice(TARGET_PREFIX.length) : '';
    const op = Object.hasOwn(operations, name) ? operations[name] : null;
    try {
      if (!op) throw new IdentityError('UnknownOperationException', `Unknown operation ${target}`);
      if (!req.body || typeof req.body !== 'object' || Array.isArray(req.body))
        throw new IdentityError('SerializationException', 'The request body must be a JSON object');
      const answer = await op(ctx, req.body);
      res.status(200).send(JSON.stringify(answer));
    } catch (e) {
      if (!(e instanceof IdentityError)) {
        ctx.log.error(`local service: identity ${name} failed: ${e.message}`);
        e = new IdentityError('InternalErrorException', 'Internal error', 500);
      }
      res.status(e.status).send(JSON.stringify({ __type: e.type, message: e.message }));
    }
  });
  // A body that is not JSON at all, or too large.
  router.use((err, _req, res, next) => {
    if (!err || res.headersSent) return next(err);
    const tooLarge = err.type === 'entity.too.large';
    res
      .status(tooLarge ? 413 : 400)
      .type('application/x-amz-json-1.1')
      .send(
        JSON.stringify({
          __type: 'SerializationException',
          message: tooLarge ? 'The request exceeds the limit of 1 MB' : 'The request body is not valid JSON',
        }),
      );
  });
  return router;
}
