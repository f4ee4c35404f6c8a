import { describe, expect, it } from 'vitest';

import type { SupportedLanguage } from '../shell';
import { resolveInitialLanguage } from './language';

const EN_DE: SupportedLanguage[] = [
  { code: 'en', name: 'English' },
  { code: 'de', name: 'Deutsch' },
];

describe('resolveInitialLanguage', () => {
  it.each([
    ['"fr" stored, "de-AT" preferred: German', 'fr', ['de-AT', 'en-US'], 'de'],
    ['a supported stored language wins', 'en', ['de-AT'], 'en'],
    ['preferred languages in order, case ignored', null, ['fr-FR', 'DE', 'en'], 'de'],
    ['nothing supported: the fallback', null, ['fr', 'es-ES'], 'en'],
    ['no browser languages: the fallback', null, [], 'en'],
  ])('%s', (_label, stored, preferred, expected) => {
    expect(resolveInitialLanguage(EN_DE, stored, preferred, 'en')).toBe(expected);
  });
});
