import { TestBed } from '@angular/core/testing';
import { firstValueFrom } from 'rxjs';
import { describe, expect, it } from 'vitest';

import { ResultPageSlugReader, resultPageAddress } from './result-page-slug';

describe('ResultPageSlugReader', () => {
  it('reads no page while nothing is bound', async () => {
    expect(await firstValueFrom(TestBed.inject(ResultPageSlugReader).slug$)).toBe('');
  });

  it.each([
    ['https://results.example/table_soccer', 'cup_2024', 'https://results.example/table_soccer/cup_2024'],
    ['https://results.example/table_soccer', '', ''],
  ])('address of %s and slug "%s" is "%s"', (base, slug, address) => {
    expect(resultPageAddress(base, slug)).toBe(address);
  });
});
