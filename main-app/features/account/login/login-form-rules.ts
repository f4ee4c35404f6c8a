// Rules of the sign-in forms.
import type { AbstractControl, ValidationErrors, ValidatorFn } from '@angular/forms';

const USERNAME_PATTERN = /^[\p{L}\p{M}\p{S}\p{N}\p{P}]+$/u;

/** Sign-up user names: letters, combining marks, symbols, digits and punctuation only. */
export const usernameValidator: ValidatorFn = (control: AbstractControl): ValidationErrors | null => {
  const value = String(control.value ?? '').trim();
  if (value === '') return null;
  return USERNAME_PATTERN.test(value) ? null : { username: true };
};

/**
 * Group rule: the repeat field gets `passwordMismatch` while it differs from the password field;
 * its other errors are kept, and the mismatch is removed once both are equal.
 */
export function passwordRepeatValidator(passwordKey: string, repeatKey: string): ValidatorFn {
  return (group: AbstractControl): null => {
    const password = group.get(passwordKey);
    const repeat = group.get(repeatKey);
    if (!password || !repeat) return null;
    const { passwordMismatch: _had, ...others } = repeat.errors ?? {};
    if (password.value !== repeat.value) {
      repeat.setErrors({ ...others, passwordMismatch: true });
    } else {
      repeat.setErrors(Object.keys(others).length ? others : null);
    }
    return null;
  };
}
