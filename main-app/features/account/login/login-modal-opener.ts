import { Injectable, Injector, inject } from '@angular/core';
import { firstValueFrom } from 'rxjs';

import { loadDialogService } from '../../../ui-kit/providers';
import { LoginModalOpener } from '../authentication.service';

/**
 * Opens the sign-in dialog for `AuthenticationService.openLoginModal`; the dialog and its form are
 * loaded on first use.
 */
@Injectable({ providedIn: 'root' })
export class DialogLoginModalOpener extends LoginModalOpener {
  private readonly injector = inject(Injector);

  async open(): Promise<boolean> {
    const [{ LoginModalComponent }, dialog] = await Promise.all([
      import('./login-modal.component'),
      loadDialogService(this.injector),
    ]);
    const ref = dialog.open<InstanceType<typeof LoginModalComponent>, void, boolean>(LoginModalComponent, {
      maxWidth: '440px',
    });
    return (await firstValueFrom(ref.afterClosed())) === true;
  }
}
