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

async function passwordMatches(user, password) {
  if (typeof password !== 'string' || !user.password) return false;
  const expected = Buffer.from(user.password.hash, 'base64');
  const actual = await scryptAsync(password, Buffer.from(user.password.salt, 'base64'), expected.length);
  return timingSafeEqual(expected, actual);
}

function checkPolicy(password) {
  if (typeof password !== 'string' || password.length < MIN_PASSWORD_LENGTH)
    fail('InvalidPasswordException', 'Password did not conform with policy: Password not long enough');
  if (/^\s|\s$/.test(password))
    fail('InvalidParameterException', 'Password must not begin or end with a blank');
}

const userKey = (name) => String(name).trim().toLowerCase();

function required(body, ...names) {
  for (const name of names) {
    const value = name.split('.').reduce((o, k) => (o && typeof o === 'object' ? o[k] : undefined), body);
    if (typeof value !== 'string' || value === '')
      fail('InvalidParameterException', `Missing required parameter ${name.split('.').pop()}`);
  }
}

/** The account named by a user name or by its e-mail alias. */
function findAccount(ctx, name) {
  const key = userKey(name);
  return ctx.storage.getUser(key) ?? ctx.storage.findUser((u) => u.confirmed && userKey(u.email ?? '') === key);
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
  const code = String(randomInt(0, 1_000_000)).padStart(6, '0');
  const lifetime = purpose === 'signup' ? SIGNUP_CODE_LIFETIME_MS : RESET_CODE_LIFETIME_MS;
  user.codes = { ...(user.codes ?? {}), [purpose]: { code, expires: ctx.clock.now() + lifetime } };
  const last = ctx.lastCodes.get(userKey(user.email)) ?? {};
  ctx.lastCodes.set(userKey(user.email), { ...last, [purpose]: code });
  if (ctx.logCodes) {
    const what = purpose === 'signup' ? 'verification code' : 'password reset code';
    ctx.log.info(`local service: ${what} for ${user.email}: ${code}`);
  }
  return code;
}

function useCode(ctx, user, purpose, code) {
  const stored = user.codes?.[purpose];
  if (!stored || stored.code !== String(code)) fail('CodeMismatchException', 'Invalid verification code provided, please try again.');
  if (stored.expires < ctx.clock.now()) fail('ExpiredCodeException', 'Invalid code provided, please request a code again.');
  delete user.codes[purpose];
}

async function accessUser(ctx, token) {
  let claims;
  try {
    claims = await verifyToken(ctx, token, 'access');
  } catch (e) {
    fail('NotAuthorizedException', e.expired ? 'Access Token has expired' : 'Invalid Access Token');
  }
  const user = ctx.storage.findUser((u) => u.sub === claims.sub);
  if (!user) fail('NotAuthorizedException', 'Access Token has been revoked');
  return user;
}

/** Creates an account directly (tests' control route and sign-up share it). */
export async function createAccount(ctx, { username, email, password, groups = [], confirmed = true, newPasswordRequired = false }) {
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
    const user = await createAccount(ctx, { username: body.Username, email, password: body.Password, confirmed: false });
    newCode(ctx, user, 'signup');
    ctx.storage.putUser(user);
    return { UserConfirmed: false, UserSub: user.sub, ...delivery(user) };
  },

  async ConfirmSignUp(ctx, body) {
    required(body, 'ClientId', 'Username', 'ConfirmationCode');
    const user = mustFindAccount(ctx, body.Username);
    if (user.confirmed) fail('NotAuthorizedException', 'User cannot be confirmed. Current status is CONFIRMED');
    useCode(ctx, user, 'signup', body.ConfirmationCode);
    const aliasOwner = ctx.storage.findUser((u) => u.key !== user.key && u.confirmed && userKey(u.email) === userKey(user.email));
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
      if (!(await passwordMatches(user, params.PASSWORD))) fail('NotAuthorizedException', 'Incorrect username or password.');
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
      if (!user || (user.passwordChangedAt ?? 0) > claims.iat * 1000)
        fail('NotAuthorizedException', 'Refresh Token has been revoked');
      return { AuthenticationResult: await issueTokens(ctx, user, body.ClientId, false), ChallengeParameters: {} };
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
    if (!user || userKey(body.ChallengeResponses.USERNAME) !== user.key && userKey(body.ChallengeResponses.USERNAME) !== userKey(user.email))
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
    useCode(ctx, user, 'reset', body.ConfirmationCode);
    checkPolicy(body.Password);
    user.password = await hashPassword(body.Password);
    user.passwordChangedAt = ctx.clock.now();
    if (user.status === 'FORCE_CHANGE_PASSWORD') user.status = 'CONFIRMED';
    ctx.storage.putUser(user);
    return {};
  },

  async ChangePassword(ctx, body) {
    required(body, 'AccessToken', 'PreviousPassword', 'ProposedPassword');
    const user = await accessUser(ctx, body.AccessToken);
    if (!(await passwordMatches(user, body.PreviousPassword))) fail('NotAuthorizedException', 'Incorrect username or password.');
    checkPolicy(body.ProposedPassword);
    user.password = await hashPassword(body.ProposedPassword);
    ctx.storage.putUser(user);
    return {};
  },

  async GetUser(ctx, body) {
    required(body, 'AccessToken');
    const user = await accessUser(ctx, body.AccessToken);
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
  router.post(
    '/',
    express.json({ type: () => true, limit: '1mb' }),
    async (req, res) => {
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
    },
  );
  // A body that is not JSON at all.
  router.use((err, _req, res, next) => {
    if (!err || res.headersSent) return next(err);
    res
      .status(400)
      .type('application/x-amz-json-1.1')
      .send(JSON.stringify({ __type: 'SerializationException', message: 'The request body is not valid JSON' }));
  });
  return router;
}
