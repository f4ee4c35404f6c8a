// Binds the entry names of check-in for the whole window: the kit's name placeholder and printing.
import type { Provider } from '@angular/core';

import { provideEntryNames } from '../features/check-in/providers';
import { EntryNameService } from '../players/providers';
import { PrintEntryNames } from '../features/print/providers';

export function provideCheckInBindings(): Provider[] {
  return [...provideEntryNames(), { provide: PrintEntryNames, useExisting: EntryNameService }];
}
