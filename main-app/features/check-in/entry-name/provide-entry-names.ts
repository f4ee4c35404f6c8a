import type { Provider } from '@angular/core';

import { ENTRY_NAME_COMPONENT, type EntryNameLoader } from '../../../ui-kit/providers';

/**
 * The window's entry-name component, drawn by the kit's placeholder wherever names stand. It loads
 * with the first name drawn, so that it and its menus and dialogs stay out of the first download.
 */
export function provideEntryNames(): Provider[] {
  const load: EntryNameLoader = () => import('./entry-name.component').then((m) => m.EntryNameComponent);
  return [{ provide: ENTRY_NAME_COMPONENT, useValue: load }];
}
