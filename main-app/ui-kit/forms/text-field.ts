import { ChangeDetectionStrategy, Component, computed, inject, input, output } from '@angular/core';
import { ReactiveFormsModule } from '@angular/forms';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';

import { ZelIconButton } from '../buttons/icon-button';
import { SafariAutocompleteFixPipe } from './safari-autocomplete-fix';
import { SelfBoundControl, dirtyErrorStateMatcher, formErrorText } from './self-binding';
import { NAME_MAX_LENGTH, refuseOverlongPaste } from './text-limits';

/** Single-line text input bound to the host's form control. */
@Component({
  selector: 'zel-text-field',
  imports: [
    ReactiveFormsModule,
    MatFormFieldModule,
    MatInputModule,
    TranslatePipe,
    SafariAutocompleteFixPipe,
    ZelIconButton,
  ],
  host: { class: 'zel-text-field' },
  template: `
    <mat-form-field appearance="outline" [class]="class() + ' ' + size()" subscriptSizing="dynamic">
      @if (label()) {
        <mat-label>{{ label() | translate | safariAutocompleteFix }}</mat-label>
      }
      @if (prefixIcon(); as icon) {
        <zel-icon-button matIconPrefix [icon]="icon" size="small" (click)="prefixIconClick.emit($event)" />
      }
      <input
        matInput
        [formControl]="control()"
        [errorStateMatcher]="errorStateMatcher"
        [type]="type()"
        [placeholder]="placeholder() | safariAutocompleteFix"
        [attr.autocomplete]="autocomplete() ?? null"
        [attr.maxlength]="maxlength()"
        [attr.tabindex]="tabIndex() ?? null"
        (paste)="onPaste($event)"
        (focus)="focus.emit($event)"
        (blur)="blur.emit($event)"
      />
      @if (suffixIcon(); as icon) {
        <zel-icon-button matIconSuffix [icon]="icon" size="small" (click)="suffixIconClick.emit($event)" />
      }
      @if (errorText(); as text) {
        <mat-error>{{ text }}</mat-error>
      }
    </mat-form-field>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelTextField extends SelfBoundControl<string | number> {
  readonly label = input<string | undefined>(undefined);
  readonly class = input('wide');
  readonly type = input('text');
  readonly placeholder = input('');
  readonly autocomplete = input<string | undefined>(undefined);
  /** The most characters the field takes (a name by default). */
  readonly maxlength = input<number>(NAME_MAX_LENGTH);
  readonly size = input('large');
  readonly prefixIcon = input<string | undefined>(undefined);
  readonly suffixIcon = input<string | undefined>(undefined);
  readonly tabIndex = input<number | undefined>(undefined);
  readonly focus = output<FocusEvent>();
  readonly blur = output<FocusEvent>();
  readonly prefixIconClick = output<MouseEvent>();
  readonly suffixIconClick = output<MouseEvent>();

  protected readonly errorStateMatcher = dirtyErrorStateMatcher;
  private readonly translate = inject(TranslateService);

  protected readonly errorText = computed(() => {
    this.statusTick();
    return formErrorText(this.control(), this.translate, true);
  });

  protected onPaste(event: ClipboardEvent): void {
    if (this.type() === 'number') return;
    if (refuseOverlongPaste(event, this.maxlength(), this.control())) this.statusTick.update((n) => n + 1);
  }
}
