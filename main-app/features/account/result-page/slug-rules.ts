import type { AbstractControl, AsyncValidatorFn, ValidationErrors, ValidatorFn } from '@angular/forms';
import { catchError, map, of, switchMap, timer, type Observable } from 'rxjs';

import { slugify } from '../../../shell/providers';

export const SLUG_MIN_LENGTH = 3;
/** How long after the last change the service is asked whether the address name is taken. */
export const SLUG_CHECK_DELAY_MS = 200;

/**
 * The characters the slug drops, each once, in order of appearance: the trimmed, lower-cased text
 * with white space as "_" compared with its slug as multisets of characters.
 */
export function droppedSlugCharacters(text: string): string[] {
  const normalized = [...text.trim().toLowerCase().replace(/\s/g, '_')];
  const kept = new Map<string, number>();
  for (const c of slugify(text)) kept.set(c, (kept.get(c) ?? 0) + 1);
  const dropped: string[] = [];
  for (const c of normalized) {
    const left = kept.get(c) ?? 0;
    if (left > 0) kept.set(c, left - 1);
    else if (!dropped.includes(c)) dropped.push(c);
  }
  return dropped;
}

/** Required (blank counts as empty), a slug of at least 3 characters, no dropped characters. */
export const slugValidator: ValidatorFn = (control: AbstractControl): ValidationErrors | null => {
  const text = typeof control.value === 'string' ? control.value : '';
  if (text.trim() === '') return { required: true };
  const errors: ValidationErrors = {};
  const slug = slugify(text);
  if (slug.length < SLUG_MIN_LENGTH)
    errors['minlength'] = { requiredLength: SLUG_MIN_LENGTH, actualLength: slug.length };
  const dropped = droppedSlugCharacters(text);
  if (dropped.length) errors['slugInvalidCharacters'] = { chars: dropped.join(' ') };
  return Object.keys(errors).length ? errors : null;
};

/** Asks, 200 ms after the last change, whether the slug is taken; a failed check is no error. */
export function slugExistsValidator(check: (slug: string) => Observable<boolean>): AsyncValidatorFn {
  return (control: AbstractControl) =>
    timer(SLUG_CHECK_DELAY_MS).pipe(
      switchMap(() => check(slugify(String(control.value ?? '')))),
      map((exists): ValidationErrors | null => (exists ? { slugAlreadyExists: true } : null)),
      catchError(() => of(null)),
    );
}

/** Required, at least one character after trimming. */
export const pageNameValidator: ValidatorFn = (control: AbstractControl): ValidationErrors | null =>
  typeof control.value === 'string' && control.value.trim().length > 0 ? null : { required: true };
