import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { MatDialogRef } from '@angular/material/dialog';

import { ZelIconButton } from '../../../ui-kit';
import { AuthenticationService } from '../authentication.service';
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
