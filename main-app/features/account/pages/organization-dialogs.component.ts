import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { TranslateService } from '@ngx-translate/core';

import { AppConfigService, type OrganizationConfig } from '../../../shell';
import {
  ZelButton,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelMarkdown,
} from '../../../ui-kit';

/** Texts of an organisation's dialog, resolved for the current language. */
function resolved(texts: OrganizationConfig['joinDialog'] | OrganizationConfig['leaveDialog']) {
  const config = inject(AppConfigService);
  const lang = inject(TranslateService).getCurrentLang() ?? 'en';
  const consent = 'consentLabel' in texts ? texts.consentLabel : undefined;
  return {
    title: config.resolveLocalized(texts.title, lang),
    description: config.resolveLocalized(texts.description, lang),
    confirmLabel: config.resolveLocalized(texts.confirmLabel, lang),
    consentLabel: consent ? config.resolveLocalized(consent, lang) : '',
  };
}

const DIALOG_TEMPLATE = `
  <zel-dialog>
    <zel-dialog-header [title]="texts.title" (close)="dialogRef.close(false)" />
    <zel-dialog-content>
      <zel-markdown class="description" [text]="texts.description" [doTranslate]="false" />
      @if (texts.consentLabel) {
        <label class="consent">
          <input type="checkbox" class="consent-box" [checked]="consent()" (change)="toggleConsent($event)" />
          <span>{{ texts.consentLabel }}</span>
        </label>
      }
    </zel-dialog-content>
    <zel-dialog-actions>
      <zel-button class="cancel" label="COMMON-BTN-CANCEL" (click)="dialogRef.close(false)" />
      <zel-button
        class="confirm"
        appearance="primary"
        color="primary"
        [label]="texts.confirmLabel"
        [disabled]="!confirmable()"
        (click)="dialogRef.close(true)"
      />
    </zel-dialog-actions>
  </zel-dialog>
`;
// Each dialog has a style sheet of its own: two components of one file sharing one inline
// sheet keep the build from exiting.
const DESCRIPTION_STYLES = `
  .description {
    display: block;
    white-space: pre-line;
  }
`;
const JOIN_STYLES = `${DESCRIPTION_STYLES}
  .consent {
    display: flex;
    gap: 8px;
    align-items: flex-start;
    margin-top: 16px;
    cursor: pointer;
  }
`;

/** Asks before joining an organisation; a consent label must be ticked first. */
@Component({
  selector: 'app-join-organization-dialog',
  imports: [ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, ZelDialogHeader, ZelMarkdown],
  template: DIALOG_TEMPLATE,
  styles: JOIN_STYLES,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class JoinOrganizationDialogComponent {
  protected readonly dialogRef = inject<MatDialogRef<JoinOrganizationDialogComponent, boolean>>(MatDialogRef);
  protected readonly texts = resolved(inject<OrganizationConfig>(MAT_DIALOG_DATA).joinDialog);
  protected readonly consent = signal(false);
  protected readonly confirmable = computed(() => !this.texts.consentLabel || this.consent());

  protected toggleConsent(event: Event): void {
    this.consent.set((event.target as HTMLInputElement).checked);
  }
}

/** Asks before leaving an organisation. */
@Component({
  selector: 'app-leave-organization-dialog',
  imports: [ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, ZelDialogHeader, ZelMarkdown],
  template: DIALOG_TEMPLATE,
  styles: DESCRIPTION_STYLES,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class LeaveOrganizationDialogComponent {
  protected readonly dialogRef = inject<MatDialogRef<LeaveOrganizationDialogComponent, boolean>>(MatDialogRef);
  protected readonly texts = resolved(inject<OrganizationConfig>(MAT_DIALOG_DATA).leaveDialog);
  protected readonly consent = signal(false);
  protected readonly confirmable = computed(() => true);

  /** The leave dialog asks for no consent. */
  protected toggleConsent(_event: Event): void {}
}

export const ORGANIZATION_DIALOG_CONFIG = { width: '568px', maxWidth: '95vw', panelClass: 'zel', backdropClass: 'zel' };
