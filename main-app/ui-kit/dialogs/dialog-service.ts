// The dialog service for the services of the start that open dialogs: its code (the dialogs and
// their overlays) loads with the first dialog, so that it stays out of the first download.
import type { Injector } from '@angular/core';
import type { MatDialog } from '@angular/material/dialog';

/** The injector's dialog service, its code loaded on first use. */
export async function loadDialogService(injector: Injector): Promise<MatDialog> {
  const { MatDialog } = await import('@angular/material/dialog');
  return injector.get(MatDialog);
}
