import type { Provider } from '@angular/core';

import { provideEntryNameTemplate } from '../../../ui-kit/providers';

/**
 * The window's entry names, drawn by the kit's placeholder wherever names stand. Their template
 * loads with the first name drawn, so that it and its menus and dialogs stay out of the first
 * download.
 */
export function provideEntryNames(): Provider[] {
  return [
    provideEntryNameTemplate(() => import('./entry-name-template.component').then((m) => m.EntryNameTemplateComponent)),
  ];
}
