import {
  AfterViewInit,
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  effect,
  inject,
  input,
  output,
  signal,
  untracked,
  viewChild,
  viewChildren,
} from '@angular/core';

import { AnimationQueue, HighlightBox } from './stretch';

export interface SideSelectorItem<T = unknown> {
  /** The shown text. */
  label: string;
  value: T;
  disabled?: boolean;
}

/** Changes in this time after the view exists are only remembered. */
export const SLIMEY_SETTLE_MS = 200;

/** The side selector of result entry: left side, draw, right side, with a sliding highlight. */
@Component({
  selector: 'zel-slimey-selector',
  host: { class: 'zel-slimey-selector' },
  template: `
    <div #slimey class="zel-slimey"></div>
    @for (item of items(); track $index) {
      <button
        #button
        type="button"
        class="zel-slimey-button"
        [class.middle]="$index === middleIndex()"
        [class.active]="$index === activeIndex()"
        [class.no-animation]="$index === activeIndex() && noAnimation()"
        [class.disabled]="item.disabled"
        [disabled]="item.disabled"
        (click)="onClick($index)"
      >
        {{ item.label }}
      </button>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelSlimeySelector implements AfterViewInit {
  readonly items = input.required<SideSelectorItem[]>();
  readonly value = input<unknown>(undefined);
  readonly valueChanged = output<unknown>();

  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  private readonly slimey = viewChild.required<ElementRef<HTMLElement>>('slimey');
  private readonly buttons = viewChildren<ElementRef<HTMLElement>>('button');
  private readonly destroyRef = inject(DestroyRef);

  readonly activeIndex = signal(-1);
  protected readonly noAnimation = signal(false);
  protected readonly middleIndex = signal(-1);
  /** The highlight's animations, one after another. */
  readonly queue = new AnimationQueue(() => this.slimey().nativeElement);

  private settled = false;
  private remembered = -1;
  private placed: HighlightBox | null = null;

  constructor() {
    effect(() => {
      const items = this.items();
      const value = this.value();
      this.middleIndex.set(items.length % 2 === 1 ? (items.length - 1) / 2 : -1);
      untracked(() => this.show(items.findIndex((item) => item.value === value)));
    });
  }

  ngAfterViewInit(): void {
    const timer = setTimeout(() => {
      this.settled = true;
      this.apply(this.remembered);
    }, SLIMEY_SETTLE_MS);
    this.destroyRef.onDestroy(() => clearTimeout(timer));
  }

  protected onClick(index: number): void {
    const item = this.items()[index];
    if (!item || item.disabled) return;
    this.show(index);
    this.valueChanged.emit(item.value);
  }

  private show(index: number): void {
    if (!this.settled) {
      this.remembered = index;
      return;
    }
    if (index === this.activeIndex() && (index < 0 || this.placed)) return;
    this.apply(index);
  }

  private apply(index: number): void {
    this.activeIndex.set(index);
    if (index < 0) {
      this.placed = null;
      this.queue.animate({ opacity: 0 }, 100);
      this.valueChanged.emit(null);
      return;
    }
    const button = this.buttons()[index]?.nativeElement;
    if (!button) return;
    const hostBox = this.host.getBoundingClientRect();
    const box = button.getBoundingClientRect();
    const target = { left: box.left - hostBox.left, width: box.width };
    if (!this.placed) {
      this.noAnimation.set(true);
      this.queue.set({
        left: `${target.left}px`,
        width: `${target.width}px`,
        top: `${box.top - hostBox.top}px`,
        height: `${box.height}px`,
        borderRadius: `${box.height / 2}px`,
        opacity: 0,
      });
      this.queue.animate({ opacity: 1 }, 200);
    } else {
      this.noAnimation.set(false);
      this.queue.stretch(this.placed, target);
    }
    this.placed = target;
  }
}
