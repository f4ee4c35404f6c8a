import type { AbstractControl, ValidationErrors, ValidatorFn } from '@angular/forms';

/**
 * The address rule of webhooks: optionally "https://", a lower-case host with a dot and an ending of
 * two to six letters, a path of word characters, "/", blanks, "." and "-", optionally a final "/".
 * "http://" is refused: the authentication token must not travel in the clear.
 */
export const WEBHOOK_ADDRESS = /^(https:\/\/)?[a-z0-9.-]+\.[a-z.]{2,6}[\w/ .-]*\/?$/;

/** Error `httpsUrl` for an address outside the rule; an empty one is left to `required`. */
export const httpsUrlValidator: ValidatorFn = (control: AbstractControl): ValidationErrors | null => {
  const value = typeof control.value === 'string' ? control.value : '';
  return value === '' || WEBHOOK_ADDRESS.test(value) ? null : { httpsUrl: true };
};

/** The address as it is sent: with "https://" in front when typed without a scheme. */
export function webhookAddress(value: string): string {
  return value.startsWith('https://') ? value : `https://${value}`;
}

/** At least `min` characters when given; empty is allowed. */
export function optionalMinLength(min: number): ValidatorFn {
  return (control) => {
    const value = typeof control.value === 'string' ? control.value : '';
    return value === '' || value.length >= min
      ? null
      : { minlength: { requiredLength: min, actualLength: value.length } };
  };
}
