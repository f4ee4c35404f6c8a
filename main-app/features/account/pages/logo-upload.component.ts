import { ChangeDetectionStrategy, Component, inject, input, signal } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelButton } from '../../../ui-kit';
import { ResultPageService, type ResultPageTheme, type ResultPageThemeId } from '../result-page';

/** The logo of one theme of the result page: preview, upload and delete. */
@Component({
  selector: 'mv-logo-upload',
  imports: [TranslatePipe, ZelButton],
  template: `
    <div class="logo-head">
      <span class="theme-label">{{ 'COMMON-THEME-LONG-' + themeId() | translate }}</span>
      <div class="actions">
        <zel-button
          class="delete"
          icon="delete"
          label="COMMON-BTN-DELETE"
          [disabled]="busy() || !theme()?.headerImage"
          (click)="remove()"
        />
        <zel-button class="upload" label="COMMON-BTN-UPLOAD" [disabled]="busy()" (click)="picker.click()" />
      </div>
    </div>
    <input #picker class="picker" type="file" accept=".jpg,.jpeg,.png,.svg,.webp" (change)="upload($event)" />
    <div class="preview" [class.dark]="themeId() === 'dark'">
      @if (theme()?.headerImage; as src) {
        <img [src]="src" alt="Logo" />
      } @else {
        <span class="placeholder">Logo</span>
      }
    </div>
  `,
  styles: `
    :host {
      display: block;
      margin: 16px 0;
    }
    .logo-head {
      display: flex;
      align-items: center;
      justify-content: space-between;
      margin-bottom: 8px;
    }
    .actions {
      display: flex;
      gap: 8px;
    }
    .picker {
      display: none;
    }
    .preview {
      display: flex;
      align-items: center;
      justify-content: center;
      width: 266px;
      height: 68px;
      border-radius: 8px;
      background: #ffffff;
      color: #5f6368;
      border: 1px solid var(--foreground-fg-lines-darker);
    }
    .preview.dark {
      background: #1f2023;
      color: #bdc1c6;
    }
    .preview img {
      max-width: 100%;
      max-height: 100%;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class LogoUploadComponent {
  private readonly resultPage = inject(ResultPageService);

  readonly theme = input<ResultPageTheme | undefined>(undefined);
  readonly themeId = input.required<ResultPageThemeId>();
  protected readonly busy = signal(false);

  protected async upload(event: Event): Promise<void> {
    const input = event.target as HTMLInputElement;
    const file = input.files?.[0];
    input.value = '';
    if (!file) return;
    await this.busyWhile(() => this.resultPage.uploadHeaderImage(file, this.themeId()));
  }

  protected remove(): Promise<void> {
    return this.busyWhile(() => this.resultPage.deleteHeaderImage(this.themeId()));
  }

  private async busyWhile(run: () => Promise<boolean>): Promise<void> {
    this.busy.set(true);
    try {
      await run();
    } catch {
      // The toast told the user.
    } finally {
      this.busy.set(false);
    }
  }
}
