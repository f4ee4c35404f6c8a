// Binds the entry names of check-in for the whole window: the kit's name placeholder and printing.
import type { Provider } from '@angular/core';

import { provideEntryNames } from '../features/check-in';
import { EntryNameService } from '../players';
import { PrintEntryNames } from '../features/print';

export function provideCheckInBindings(): Provider[] {
  return [...provideEntryNames(), { provide: PrintEntryNames, useExisting: EntryNameService }];
}
