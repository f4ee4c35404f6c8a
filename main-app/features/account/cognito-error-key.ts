// Translation keys for the errors of the identity service.

/** An error as the identity client reports it: a name (also in `code`) and a message. */
export interface IdentityError {
  name?: string;
  code?: string;
  message?: string;
}

const NOT_AUTHORIZED_ROWS: ReadonlyArray<readonly [string, string]> = [
  ['disabled', 'ACCOUNT-COGNITO_ERROR-USER_DISABLED'],
  ['Password attempts exceeded', 'ACCOUNT-COGNITO_ERROR-TOO_MANY_ATTEMPTS'],
  ['Incorrect username or password', 'ACCOUNT-COGNITO_ERROR-WRONG_CREDENTIALS'],
  ['Current status is CONFIRMED', 'ACCOUNT-COGNITO_ERROR-ALREADY_CONFIRMED'],
];

const BY_NAME: Readonly<Record<string, string>> = {
  UserNotFoundException: 'ACCOUNT-COGNITO_ERROR-WRONG_CREDENTIALS',
  UsernameExistsException: 'ACCOUNT-COGNITO_ERROR-USERNAME_EXISTS',
  AliasExistsException: 'ACCOUNT-COGNITO_ERROR-EMAIL_EXISTS',
  InvalidPasswordException: 'ACCOUNT-COGNITO_ERROR-INVALID_PASSWORD',
  CodeMismatchException: 'ACCOUNT-COGNITO_ERROR-CODE_MISMATCH',
  ExpiredCodeException: 'ACCOUNT-COGNITO_ERROR-CODE_EXPIRED',
  CodeDeliveryFailureException: 'ACCOUNT-COGNITO_ERROR-CODE_DELIVERY_FAILED',
  LimitExceededException: 'ACCOUNT-COGNITO_ERROR-LIMIT_EXCEEDED',
  TooManyRequestsException: 'ACCOUNT-COGNITO_ERROR-LIMIT_EXCEEDED',
  TooManyFailedAttemptsException: 'ACCOUNT-COGNITO_ERROR-LIMIT_EXCEEDED',
};

/** The name of an identity error: its `name`, else its `code`. */
export function identityErrorName(error: unknown): string | undefined {
  if (!error || typeof error !== 'object') return undefined;
  const { name, code } = error as IdentityError;
  if (typeof name === 'string' && name !== '' && name !== 'Error') return name;
  return typeof code === 'string' ? code : typeof name === 'string' ? name : undefined;
}

/** The translation key for an identity error, or undefined when none fits. */
export function cognitoErrorKey(error: unknown): string | undefined {
  const name = identityErrorName(error);
  if (!name) return undefined;
  if (name === 'NotAuthorizedException') {
    const message = String((error as IdentityError).message ?? '');
    return NOT_AUTHORIZED_ROWS.find(([part]) => message.includes(part))?.[1];
  }
  return Object.prototype.hasOwnProperty.call(BY_NAME, name) ? BY_NAME[name] : undefined;
}
