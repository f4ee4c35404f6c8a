import { AsyncPipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, input, model, output } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';
import type { Observable } from 'rxjs';

import { ZelButton } from '../buttons/button';
import { ZelLinkButton } from '../buttons/link-button';

export interface SideMenuItem {
  id: string;
  /** The shown text, followed live. */
  name: Observable<string>;
}

export interface SideMenuSection {
  /** Translation key of the section header. */
  name: string;
  items: SideMenuItem[];
}

/** A floating card listing items by section, with a "new" button at the bottom. */
@Component({
  selector: 'zel-floating-side-menu',
  imports: [AsyncPipe, TranslatePipe, ZelButton, ZelLinkButton],
  host: { class: 'zel-floating-side-menu' },
  template: `
    @for (section of sections(); track $index) {
      <div class="zel-side-menu-section">
        <div class="zel-side-menu-header">{{ section.name | translate }}</div>
        @for (item of section.items; track item.id) {
          <button
            type="button"
            zelLinkButton
            class="zel-side-menu-item"
            [class.active]="item.id === selectedItemId()"
            (click)="select(item.id)"
          >
            {{ item.name | async }}
          </button>
        }
      </div>
    }
    <zel-button
      class="add-button"
      size="medium"
      color="tertiary"
      appearance="tertiary"
      [label]="newButtonLabel()"
      [icon]="newButtonIcon()"
      (click)="newClicked.emit()"
    />
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelFloatingSideMenu {
  readonly sections = input.required<SideMenuSection[]>();
  readonly selectedItemId = model<string | undefined>(undefined);
  readonly newButtonLabel = input.required<string>();
  readonly newButtonIcon = input.required<string>();
  readonly itemSelected = output<string>();
  readonly newClicked = output<void>();

  protected select(id: string): void {
    this.selectedItemId.set(id);
    this.itemSelected.emit(id);
  }
}
