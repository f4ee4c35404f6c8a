import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { MatDialogRef } from '@angular/material/dialog';

import {
  ZelButton,
  ZelCheckbox,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelMarkdown,
} from '../../../ui-kit';

/** The first-visit welcome; closes with whether "do not show again" was ticked. */
@Component({
  selector: 'app-welcome-dialog',
  imports: [
    ReactiveFormsModule,
    ZelButton,
    ZelCheckbox,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    ZelMarkdown,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="TOURNAMENT_LIST-WELCOME_TITLE" [closeButtonVisible]="false" />
      <zel-dialog-content>
        <zel-markdown class="welcome-text" text="TOURNAMENT_LIST-WELCOME_DESCRIPTION" />
      </zel-dialog-content>
      <zel-dialog-actions class="spread">
        <zel-checkbox
          data-testid="welcome-do-not-show"
          label="TOURNAMENT_LIST-WELCOME_CHECKBOX_DO_NOT_SHOW"
          [formControl]="doNotShow"
        />
        <zel-button
          appearance="primary"
          color="primary"
          data-testid="welcome-close"
          label="TOURNAMENT_LIST-WELCOME_BTN"
          (click)="dialogRef.close(doNotShow.value)"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .welcome-text {
      display: block;
      padding: 16px 0;
      max-width: 560px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class WelcomeDialogComponent {
  protected readonly dialogRef = inject<MatDialogRef<WelcomeDialogComponent, boolean>>(MatDialogRef);
  protected readonly doNotShow = new FormControl(false, { nonNullable: true });
}
