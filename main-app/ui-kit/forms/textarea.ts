import { TextFieldModule } from '@angular/cdk/text-field';
import { ChangeDetectionStrategy, Component, computed, inject, input, output } from '@angular/core';
import { ReactiveFormsModule } from '@angular/forms';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';

import { SelfBoundControl, dirtyErrorStateMatcher, formErrorText } from './self-binding';
import { FREE_TEXT_MAX_LENGTH, refuseOverlongPaste } from './text-limits';

/** Multi-line text input that grows between `minRows` and `maxRows` lines. */
@Component({
  selector: 'zel-textarea',
  imports: [ReactiveFormsModule, MatFormFieldModule, MatInputModule, TextFieldModule, TranslatePipe],
  host: { class: 'zel-textarea' },
  template: `
    <mat-form-field appearance="outline" [class]="class()" subscriptSizing="dynamic">
      @if (label()) {
        <mat-label>{{ label() | translate }}</mat-label>
      }
      <textarea
        matInput
        cdkTextareaAutosize
        [cdkAutosizeMinRows]="minRows()"
        [cdkAutosizeMaxRows]="maxRows()"
        [formControl]="control()"
        [errorStateMatcher]="errorStateMatcher"
        [placeholder]="placeholder() | translate"
        [readonly]="readonly() === 'true'"
        [attr.maxlength]="maxlength()"
        (paste)="onPaste($event)"
        (focus)="focus.emit($event)"
        (blur)="blur.emit($event)"
      ></textarea>
      @if (errorText(); as text) {
        <mat-error>{{ text }}</mat-error>
      }
    </mat-form-field>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelTextarea extends SelfBoundControl<string> {
  readonly label = input<string | undefined>(undefined);
  readonly class = input('wide');
  readonly placeholder = input('');
  readonly minRows = input(1);
  readonly maxRows = input(5);
  readonly readonly = input('false');
  /** The most characters the field takes (a free text by default). */
  readonly maxlength = input<number>(FREE_TEXT_MAX_LENGTH);
  readonly focus = output<FocusEvent>();
  readonly blur = output<FocusEvent>();

  protected readonly errorStateMatcher = dirtyErrorStateMatcher;
  private readonly translate = inject(TranslateService);

  protected readonly errorText = computed(() => {
    this.statusTick();
    return formErrorText(this.control(), this.translate, false);
  });

  protected onPaste(event: ClipboardEvent): void {
    if (refuseOverlongPaste(event, this.maxlength(), this.control())) this.statusTick.update((n) => n + 1);
  }
}
