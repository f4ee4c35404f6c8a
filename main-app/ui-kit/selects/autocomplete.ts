import { DOCUMENT } from '@angular/common';
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  computed,
  inject,
  input,
  signal,
  viewChild,
} from '@angular/core';
import { ReactiveFormsModule } from '@angular/forms';
import { MatAutocomplete, MatAutocompleteModule } from '@angular/material/autocomplete';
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

/**
 * Suggestions drawn when the list opens or is filtered; scrolling near its end draws as many more.
 * The open list shows about five; every option drawn is a component of its own, created again
 * when a key lets the list grow, so the page is kept to a few screens of the list.
 */
export const SUGGESTION_PAGE = 20;
/** How close to the end of the drawn suggestions (px) scrolling draws the next ones. */
const DRAW_AHEAD_PX = 240;

/** A text input with a suggestion list; choosing a suggestion writes its value into the host control. */
@Component({
  selector: 'zel-autocomplete',
  imports: [ReactiveFormsModule, MatFormFieldModule, MatInputModule, MatAutocompleteModule, TranslatePipe],
  host: { class: 'zel-autocomplete' },
  template: `
    <mat-form-field appearance="outline" [class]="class()" subscriptSizing="dynamic">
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
        (input)="filter(input.value)"
        (focus)="filter(input.value)"
      />
      <mat-autocomplete
        #auto="matAutocomplete"
        class="zel-menu"
        [autoActiveFirstOption]="true"
        [displayWith]="displayWith"
        (opened)="watchPanel()"
        (closed)="unwatchPanel()"
      >
        @for (option of drawnSuggestions(); track $index) {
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
  /**
   * A long list is drawn a page at a time, so a key press in a field of a thousand options draws
   * no thousand rows; every suggestion is still listed, the rest as the list is scrolled down.
   */
  private readonly drawnCount = signal(SUGGESTION_PAGE);
  protected readonly drawnSuggestions = computed(() => {
    const all = this.suggestions();
    const count = this.drawnCount();
    return all.length > count ? all.slice(0, count) : all;
  });
  private readonly autocomplete = viewChild.required(MatAutocomplete);
  private readonly document = inject(DOCUMENT);
  private watching = false;
  // Scroll events do not bubble: the open list's own scrolling is heard on the document's capture phase.
  private readonly onScroll = (event: Event) => {
    const panel = this.autocomplete().panel?.nativeElement as HTMLElement | undefined;
    if (!panel || event.target !== panel || this.drawnCount() >= this.suggestions().length) return;
    if (panel.scrollTop + panel.clientHeight >= panel.scrollHeight - DRAW_AHEAD_PX)
      this.drawnCount.update((count) => count + SUGGESTION_PAGE);
  };

  constructor() {
    super();
    inject(DestroyRef).onDestroy(() => this.unwatchPanel());
  }

  protected filter(text: string): void {
    this.filterText.set(text);
    this.drawnCount.set(SUGGESTION_PAGE);
  }

  protected watchPanel(): void {
    if (this.watching) return;
    this.watching = true;
    this.document.addEventListener('scroll', this.onScroll, { capture: true, passive: true });
  }

  protected unwatchPanel(): void {
    if (!this.watching) return;
    this.watching = false;
    this.document.removeEventListener('scroll', this.onScroll, { capture: true });
  }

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
