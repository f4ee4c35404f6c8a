import type { Provider } from '@angular/core';

import { ENTRY_NAME_COMPONENT } from '../../../ui-kit';
import { EntryNameComponent } from './entry-name.component';

/** The window's entry-name component, drawn by the kit's placeholder wherever names stand. */
export function provideEntryNames(): Provider[] {
  return [{ provide: ENTRY_NAME_COMPONENT, useFactory: () => EntryNameComponent }];
}
