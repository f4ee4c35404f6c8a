import { Pipe, PipeTransform } from '@angular/core';

/**
 * Keeps browsers from recognising a label as a known autofill field: spaces
 * become no-break spaces and the first Latin "a" the Cyrillic "а" (U+0430).
 */
export function safariAutocompleteFix(text: string | null | undefined): string {
  if (!text) return '';
  return text.replace(/ /g, '\u00a0').replace('a', '\u0430');
}

@Pipe({ name: 'safariAutocompleteFix' })
export class SafariAutocompleteFixPipe implements PipeTransform {
  transform(text: string | null | undefined): string {
    return safariAutocompleteFix(text);
  }
}
