import { ChangeDetectionStrategy, Component, Injectable, inject } from '@angular/core';
import { MatDialog, MatDialogRef } from '@angular/material/dialog';
import { firstValueFrom } from 'rxjs';

import { ZelIconButton } from '../../../ui-kit';
import { AuthenticationService, LoginModalOpener } from '../authentication.service';
import { LoginFormComponent } from './login-form.component';

/** The sign-in dialog: closes with true after a sign-in, false from its close button. */
@Component({
  selector: 'app-login-modal',
  imports: [LoginFormComponent, ZelIconButton],
  template: `
    <div class="login-modal">
      <zel-icon-button
        class="close"
        icon="close"
        label="COMMON-BTN-CLOSE"
        [tabindex]="-1"
        (click)="dialogRef.close(false)"
      />
      <app-login-form (success)="dialogRef.close(true)" />
    </div>
  `,
  styles: `
    .login-modal {
      position: relative;
      box-sizing: border-box;
      max-width: 440px;
      padding: 48px 48px 40px;
    }
    .close {
      position: absolute;
      top: 8px;
      right: 8px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class LoginModalComponent {
  protected readonly dialogRef = inject<MatDialogRef<LoginModalComponent, boolean>>(MatDialogRef);

  constructor() {
    inject(AuthenticationService).resetLoginFlow();
  }
}

/** Opens the sign-in dialog for `AuthenticationService.openLoginModal`. */
@Injectable({ providedIn: 'root' })
export class DialogLoginModalOpener extends LoginModalOpener {
  private readonly dialog = inject(MatDialog);

  async open(): Promise<boolean> {
    const ref = this.dialog.open<LoginModalComponent, void, boolean>(LoginModalComponent, { maxWidth: '440px' });
    return (await firstValueFrom(ref.afterClosed())) === true;
  }
}
