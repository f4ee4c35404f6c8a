import { ChangeDetectionStrategy, Component, inject, output } from '@angular/core';
import { MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';

import {
  ZEL_CONTEXT_MENU_DATA,
  ZelButton,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelIcon,
  ZelLinkButton,
} from '../../ui-kit';

/** The demonstration's context menu: two entries and the data it was opened with. */
@Component({
  selector: 'mv-demo-context-menu',
  imports: [ZelIcon, ZelLinkButton, TranslatePipe],
  template: `
    <div class="zel-menu" data-testid="context-menu">
      <div class="demo-menu-title">{{ data.title }}</div>
      <button
        zelLinkButton
        [hoverEffect]="true"
        class="demo-menu-entry"
        data-testid="context-entry-pause"
        (click)="picked.emit('pause')"
      >
        <zel-icon icon="pause_circle" /> {{ 'COMMON-MODES-swiss' | translate }}
      </button>
      <button
        zelLinkButton
        [hoverEffect]="true"
        class="demo-menu-entry"
        data-testid="context-entry-delete"
        (click)="picked.emit('delete')"
      >
        <zel-icon icon="delete" /> {{ 'COMMON-BTN-CANCEL' | translate }}
      </button>
    </div>
  `,
  styles: `
    .demo-menu-title {
      padding: 4px 12px;
      font-weight: 500;
    }
    .demo-menu-entry {
      width: 100%;
      padding: 6px 12px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DemoContextMenu {
  protected readonly data = inject<{ title: string }>(ZEL_CONTEXT_MENU_DATA);
  readonly picked = output<string>();
}

/** A dialog built from the four dialog blocks. */
@Component({
  selector: 'mv-demo-dialog',
  imports: [ZelDialog, ZelDialogHeader, ZelDialogContent, ZelDialogActions, ZelButton],
  template: `
    <zel-dialog data-testid="demo-dialog">
      <zel-dialog-header title="COMMON-QUALIFICATION" subtitle="COMMON-MODES-swiss" (close)="ref.close('closed')" />
      <zel-dialog-content>
        @for (line of lines; track line) {
          <p>{{ line }}</p>
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button label="COMMON-BTN-CANCEL" appearance="tertiary" color="tertiary" (click)="ref.close('cancel')" />
        <zel-button label="COMMON-BTN-CLOSE" appearance="primary" color="primary" (click)="ref.close('ok')" />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DemoDialog {
  protected readonly ref = inject(MatDialogRef<DemoDialog>);
  protected readonly lines = Array.from({ length: 30 }, (_, i) => `Line ${i + 1}`);
}
