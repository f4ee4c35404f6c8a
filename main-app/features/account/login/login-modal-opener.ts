import { Injectable, inject } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { firstValueFrom } from 'rxjs';

import { LoginModalOpener } from '../authentication.service';

/**
 * Opens the sign-in dialog for `AuthenticationService.openLoginModal`; the dialog and its form are
 * loaded on first use.
 */
@Injectable({ providedIn: 'root' })
export class DialogLoginModalOpener extends LoginModalOpener {
  private readonly dialog = inject(MatDialog);

  async open(): Promise<boolean> {
    const { LoginModalComponent } = await import('./login-modal.component');
    const ref = this.dialog.open<InstanceType<typeof LoginModalComponent>, void, boolean>(LoginModalComponent, {
      maxWidth: '440px',
    });
    return (await firstValueFrom(ref.afterClosed())) === true;
  }
}
