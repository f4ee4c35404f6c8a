import { ChangeDetectionStrategy, Component, DestroyRef, inject, signal } from '@angular/core';
import { FormControl, FormGroup, ReactiveFormsModule, Validators } from '@angular/forms';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';

import { AppLogger } from '@zel/engine';
import { DEFAULT_DARK_THEME, DisplayConfigService, type DisplayTheme } from '../../../shell';
import { ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, ZelDialogHeader } from '../../../ui-kit';

/** What the dialog closes with when the user asks for the shipped colours. */
export const THEME_DIALOG_RESET = 'reset';

/** "#" and three or six hexadecimal digits, either case. */
export const THEME_COLOR_PATTERN = /^#([0-9A-F]{3}){1,2}$/i;

/** Longest text a colour field takes. */
const COLOR_MAX_LENGTH = 7;

/** The shipped theme a theme is edited against: same id, else same name, else the first. */
export function baseTheme(theme: DisplayTheme, shipped: readonly DisplayTheme[]): DisplayTheme {
  return (
    shipped.find((t) => t._id === theme._id) ??
    shipped.find((t) => t.name === theme.name) ??
    shipped[0] ??
    DEFAULT_DARK_THEME
  );
}

/** The colours of one theme, one field per colour name of its shipped counterpart. */
@Component({
  selector: 'display-app-theme-modal',
  imports: [
    MatFormFieldModule,
    MatInputModule,
    ReactiveFormsModule,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="Edit Theme" (close)="ref.close()" />
      <zel-dialog-content>
        <form class="colors" [formGroup]="form" (submit)="$event.preventDefault()">
          @for (name of names; track name) {
            <label class="row" [attr.data-color]="name">
              <span class="name">{{ name }}</span>
              <span class="swatch" [style.background]="swatch(name)"></span>
              <input
                class="value"
                type="text"
                [formControlName]="name"
                [maxlength]="maxLength"
                [class.invalid]="form.controls[name].invalid"
              />
            </label>
          }
        </form>
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button
          data-testid="theme-reset"
          label="reset"
          appearance="tertiary"
          color="error"
          (click)="ref.close(reset)"
        />
        <zel-button data-testid="theme-cancel" label="Cancel" appearance="tertiary" (click)="ref.close()" />
        <zel-button
          data-testid="theme-save"
          label="save"
          appearance="primary"
          color="primary"
          [disabled]="invalid()"
          (click)="save()"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .colors {
      display: grid;
      grid-template-columns: repeat(auto-fill, minmax(280px, 1fr));
      gap: 8px 24px;
    }
    .row {
      display: flex;
      align-items: center;
      gap: 8px;
    }
    .name {
      flex: 1;
    }
    .swatch {
      width: 20px;
      height: 20px;
      border-radius: 4px;
      border: 1px solid rgba(128, 128, 128, 0.6);
    }
    .value {
      width: 100px;
      box-sizing: border-box;
      padding: 4px 6px;
      font: inherit;
      font-family: monospace;
      /* the dialog's own colours, light or dark, not the browser's white field */
      color: inherit;
      background: transparent;
      border: 1px solid var(--foreground-fg-muted);
      border-radius: 4px;
    }
    .value.invalid {
      outline: 2px solid #d32f2f;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EditThemeDialogComponent {
  private readonly logger = AppLogger.get('EditThemeDialogComponent');
  protected readonly ref =
    inject<MatDialogRef<EditThemeDialogComponent, DisplayTheme | typeof THEME_DIALOG_RESET>>(MatDialogRef);
  private readonly theme = inject<DisplayTheme>(MAT_DIALOG_DATA);
  protected readonly reset = THEME_DIALOG_RESET;
  protected readonly maxLength = COLOR_MAX_LENGTH;
  private readonly base = baseTheme(this.theme, this.shippedThemes());
  protected readonly names = Object.keys(this.base.colors);
  readonly form = new FormGroup(
    Object.fromEntries(
      this.names.map((name) => [name, new FormControl(this.startValue(name), Validators.pattern(THEME_COLOR_PATTERN))]),
    ),
  );
  readonly invalid = signal(this.form.invalid);

  constructor() {
    const subscription = this.form.statusChanges.subscribe(() => this.invalid.set(this.form.invalid));
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  protected swatch(name: string): string {
    const value = this.form.controls[name].value ?? '';
    return THEME_COLOR_PATTERN.test(value) ? value : 'transparent';
  }

  save(): void {
    if (this.form.invalid) return;
    const colors: Record<string, string> = {};
    for (const name of this.names) {
      const value = (this.form.controls[name].value ?? '').trim();
      if (value) colors[name] = value;
    }
    this.ref.close({ ...this.theme, colors: colors as DisplayTheme['colors'] });
  }

  private startValue(name: string): string {
    const own = (this.theme.colors as Record<string, string> | undefined)?.[name];
    const value = own ?? (this.base.colors as Record<string, string>)[name];
    if (typeof value === 'string' && THEME_COLOR_PATTERN.test(value)) return value;
    this.logger.warn('Invalid color for ' + name + ': ' + value);
    return '#000';
  }

  private shippedThemes(): DisplayTheme[] {
    try {
      return inject(DisplayConfigService).getDisplayConfig().themes ?? [];
    } catch {
      return [DEFAULT_DARK_THEME];
    }
  }
}
