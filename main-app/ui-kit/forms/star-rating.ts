import {
  ChangeDetectionStrategy,
  Component,
  computed,
  forwardRef,
  input,
  linkedSignal,
  model,
  signal,
} from '@angular/core';
import { ControlValueAccessor, NG_VALUE_ACCESSOR } from '@angular/forms';

import { ZelIcon } from '../icons/icon';

type StarKind = 'full' | 'half' | 'empty';

/**
 * The value under a pointer `x` px from the left edge of a row `width` px wide;
 * none for a row of 20 px or less (its 10 px margins leave no stars to point at).
 */
export function ratingAt(x: number, width: number, maxStars: number, allowHalfStar: boolean): number | null {
  if (!(width > 20)) return null;
  const raw = ((x - 10) / (width - 20)) * maxStars;
  const step = allowHalfStar ? 0.5 : 1;
  const stepped = Math.ceil(raw / step) * step;
  return Math.min(maxStars, Math.max(0, Number.isFinite(stepped) ? stepped : 0));
}

/** A row of stars; a form value accessor with a two-way `rating` as well. */
@Component({
  selector: 'zel-star-rating',
  imports: [ZelIcon],
  providers: [{ provide: NG_VALUE_ACCESSOR, useExisting: forwardRef(() => ZelStarRating), multi: true }],
  host: { '[class]': "'zel-star-rating ' + size()", '[class.readonly]': 'readonly()' },
  template: `
    <div
      class="zel-star-row"
      role="slider"
      [attr.tabindex]="inactive() ? -1 : 0"
      [attr.aria-label]="ariaLabel()"
      [attr.aria-valuemin]="0"
      [attr.aria-valuemax]="maxStars()"
      [attr.aria-valuenow]="shown()"
      (pointermove)="onPointerMove($event)"
      (pointerleave)="onPointerLeave()"
      (pointerdown)="onPointerDown($event)"
      (keydown)="onKey($event)"
      (focus)="onFocus()"
      (blur)="onBlur()"
    >
      @for (star of stars(); track $index) {
        <zel-icon
          class="zel-star"
          [class.full]="star.kind === 'full'"
          [class.half]="star.kind === 'half'"
          [class.empty]="star.kind === 'empty'"
          [class.highlighted]="star.highlighted"
          [icon]="star.kind === 'half' ? 'rating_star_half' : 'rating_star'"
        />
      }
    </div>
    @if (showValue()) {
      <span class="zel-star-value">{{ shown() }}</span>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelStarRating implements ControlValueAccessor {
  readonly rating = model<number | null | undefined>(undefined);
  readonly maxStars = input(5);
  readonly showValue = input(true);
  readonly readonly = input(false);
  readonly size = input('small');
  readonly allowHalfStar = input(true);

  /** The committed value: follows `rating` and takes form writes without emitting `ratingChange`. */
  private readonly value = linkedSignal(() => this.rating());
  /** The value shown while the pointer or the keyboard chooses one. */
  readonly preview = signal<number | null>(null);
  private readonly disabled = signal(false);
  private onChange: (value: number) => void = () => {};
  private onTouched: () => void = () => {};

  protected readonly inactive = computed(() => this.readonly() || this.disabled());
  protected readonly shown = computed(() => this.preview() ?? this.value() ?? 0);
  protected readonly ariaLabel = computed(() => `Rating: ${this.shown()} out of ${this.maxStars()} stars`);
  protected readonly stars = computed(() => {
    const shown = this.shown();
    const preview = this.preview();
    return Array.from({ length: Math.max(0, this.maxStars()) }, (_, index) => {
      const i = index + 1;
      const kind: StarKind = i <= Math.floor(shown) ? 'full' : i - 0.5 <= shown ? 'half' : 'empty';
      return { kind, highlighted: preview !== null && index < preview };
    });
  });

  writeValue(value: number | null | undefined): void {
    this.value.set(value ?? undefined);
  }
  registerOnChange(fn: (value: number) => void): void {
    this.onChange = fn;
  }
  registerOnTouched(fn: () => void): void {
    this.onTouched = fn;
  }
  setDisabledState(disabled: boolean): void {
    this.disabled.set(disabled);
  }

  private get step(): number {
    return this.allowHalfStar() ? 0.5 : 1;
  }

  private valueAt(event: PointerEvent): number | null {
    const box = (event.currentTarget as HTMLElement).getBoundingClientRect();
    return ratingAt(event.clientX - box.left, box.width, this.maxStars(), this.allowHalfStar());
  }

  protected onPointerMove(event: PointerEvent): void {
    if (this.inactive()) return;
    this.preview.set(this.valueAt(event));
  }
  protected onPointerLeave(): void {
    if (this.inactive()) return;
    this.preview.set(null);
  }
  protected onPointerDown(event: PointerEvent): void {
    const value = this.valueAt(event);
    if (this.inactive() || value === null) return;
    this.commit(value);
  }

  protected onKey(event: KeyboardEvent): void {
    if (this.inactive()) return;
    const current = this.preview() ?? this.value() ?? 0;
    const clamp = (v: number) => Math.min(this.maxStars(), Math.max(0, v));
    switch (event.key) {
      case 'ArrowRight':
      case 'ArrowUp':
        this.preview.set(clamp(current + this.step));
        break;
      case 'ArrowLeft':
      case 'ArrowDown':
        this.preview.set(clamp(current - this.step));
        break;
      case 'Home':
        this.preview.set(0);
        break;
      case 'End':
        this.preview.set(this.maxStars());
        break;
      case 'Enter':
      case ' ':
        this.commit(current);
        break;
      default:
        return;
    }
    event.preventDefault();
  }

  protected onFocus(): void {
    if (this.inactive()) return;
    this.preview.set(this.value() ?? 0);
  }
  protected onBlur(): void {
    this.preview.set(null);
  }

  private commit(value: number): void {
    this.value.set(value);
    this.rating.set(value);
    this.onChange(value);
    this.onTouched();
  }
}
