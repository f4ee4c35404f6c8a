import { ChangeDetectionStrategy, Component, computed, inject, input, signal } from '@angular/core';
import { ReactiveFormsModule } from '@angular/forms';
import { MatAutocompleteModule } from '@angular/material/autocomplete';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';

import { SelfBoundControl, dirtyErrorStateMatcher, formErrorText } from '../forms/self-binding';
import { NAME_MAX_LENGTH, refuseOverlongPaste } from '../forms/text-limits';

export interface AutocompleteOption {
  /** The shown text (not translated). */
  label: string;
  value: string;
}

/** Options whose lower-cased label contains the lower-cased text; all for an empty text. */
export function filterSuggestions(options: readonly AutocompleteOption[], text: string): AutocompleteOption[] {
  const needle = text.toLowerCase();
  return needle ? options.filter((o) => o.label.toLowerCase().includes(needle)) : [...options];
}

/** A text input with a suggestion list; choosing a suggestion writes its value into the host control. */
@Component({
  selector: 'zel-autocomplete',
  imports: [ReactiveFormsModule, MatFormFieldModule, MatInputModule, MatAutocompleteModule, TranslatePipe],
  host: { class: 'zel-autocomplete' },
  template: `
    <mat-form-field [class]="class()" subscriptSizing="dynamic">
      @if (label()) {
        <mat-label>{{ label() | translate }}</mat-label>
      }
      <input
        #input
        matInput
        [formControl]="control()"
        [errorStateMatcher]="errorStateMatcher"
        [placeholder]="placeholder()"
        [matAutocomplete]="auto"
        [attr.maxlength]="maxlength"
        (paste)="onPaste($event)"
        (input)="filterText.set(input.value)"
        (focus)="filterText.set(input.value)"
      />
      <mat-autocomplete
        #auto="matAutocomplete"
        class="zel-menu"
        [autoActiveFirstOption]="true"
        [displayWith]="displayWith"
      >
        @for (option of suggestions(); track $index) {
          <mat-option [value]="option.value">{{ option.label }}</mat-option>
        }
      </mat-autocomplete>
      @if (errorText(); as text) {
        <mat-error>{{ text }}</mat-error>
      }
    </mat-form-field>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelAutocomplete extends SelfBoundControl<string> {
  readonly label = input<string | undefined>(undefined);
  readonly class = input('');
  readonly placeholder = input('');
  protected readonly maxlength = NAME_MAX_LENGTH;
  readonly options = input<AutocompleteOption[]>([]);

  protected readonly errorStateMatcher = dirtyErrorStateMatcher;
  private readonly translate = inject(TranslateService);
  protected readonly errorText = computed(() => {
    this.statusTick();
    return formErrorText(this.control(), this.translate, true);
  });
  protected readonly filterText = signal('');
  protected readonly suggestions = computed(() => filterSuggestions(this.options(), this.filterText()));

  /** A paste past the limit is refused whole with the field's error, as in the text field. */
  protected onPaste(event: ClipboardEvent): void {
    if (refuseOverlongPaste(event, this.maxlength, this.control())) this.statusTick.update((n) => n + 1);
  }

  /** The input shows the option of the control's value: its label, else the value; nothing when none matches. */
  protected readonly displayWith = (value: unknown): string => {
    const option = this.options().find((o) => o.value === value);
    return option ? option.label || String(option.value) : '';
  };
}
