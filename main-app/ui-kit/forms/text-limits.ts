// Length limits of text fields. Every text field has one: names, titles, ids and searches
// take up to 200 characters, free texts (descriptions, comments) up to 5,000.
import type { AbstractControl } from '@angular/forms';

export const NAME_MAX_LENGTH = 200;
export const FREE_TEXT_MAX_LENGTH = 5000;

/** The `maxlength` error a form shows for a text of `actual` characters. */
export const maxLengthError = (limit: number, actual: number) => ({
  maxlength: { requiredLength: limit, actualLength: actual },
});

/**
 * A paste that would make the field longer than its limit is refused whole (a cut-off paste
 * would hide what went missing): the field keeps its text and, with a form control, shows
 * its `maxlength` error. Gives true when the paste was refused.
 */
export function refuseOverlongPaste(
  event: ClipboardEvent,
  limit: number | null | undefined,
  control?: AbstractControl | null,
): boolean {
  if (!limit || limit <= 0) return false;
  const field = event.target as HTMLInputElement | HTMLTextAreaElement | null;
  const pasted = event.clipboardData?.getData('text/plain') ?? '';
  if (!field || typeof field.value !== 'string') return false;
  const selected = Math.max(0, (field.selectionEnd ?? 0) - (field.selectionStart ?? 0));
  const length = field.value.length - selected + pasted.length;
  if (length <= limit) return false;
  event.preventDefault();
  if (control) {
    control.markAsDirty();
    control.markAsTouched();
    control.setErrors({ ...(control.errors ?? {}), ...maxLengthError(limit, length) });
  }
  return true;
}
