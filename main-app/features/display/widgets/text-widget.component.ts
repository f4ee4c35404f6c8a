import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  afterNextRender,
  computed,
  effect,
  inject,
  input,
  signal,
  untracked,
  viewChild,
} from '@angular/core';

import type { WidgetConfig } from '../../../shell';
import { EMPTY_WIDGET, storedOption } from './widget-base';

/** The smallest size the text is fitted down to, px. */
export const MIN_TEXT_SIZE = 6;
/** Quiet time after the box last changed its size before the text is fitted again. */
export const TEXT_FIT_MS = 150;

export type TextFitMode = 'fixed' | 'shrink' | 'fill';

/**
 * The font size for the mode: "fixed" the given size; else the largest whole size up to the
 * target (the box's height for "fill", else the given size) at which `fits` holds, found by
 * bisection above 6 px (taken to fit). Null while the box has no size yet.
 */
export function fitTextSize(
  mode: TextFitMode,
  fontSize: number,
  box: { width: number; height: number },
  fits: (size: number) => boolean,
): number | null {
  if (mode === 'fixed') return fontSize;
  if (!(box.width > 0 && box.height > 0)) return null;
  const target = mode === 'fill' ? Math.max(MIN_TEXT_SIZE, box.height) : fontSize;
  if (fits(target)) return target;
  let low = MIN_TEXT_SIZE;
  let high = target;
  while (high - low > 1) {
    const middle = Math.floor((low + high) / 2);
    if (fits(middle)) low = middle;
    else high = middle;
  }
  return low;
}

/** A plain text of the editor, fitted to its cells. */
@Component({
  selector: 'display-app-text-widget',
  host: {
    class: 'display-app-text-widget',
    '[class]': "'valign-' + verticalAlign()",
  },
  template: `
    <!-- the text as one text node: the block keeps white space as typed -->
    <div
      #text
      class="text"
      [class]="'text color-' + color() + ' family-' + fontFamily()"
      [style.text-align]="align()"
      [style.font-weight]="bold()"
      [style.font-size.px]="size()"
      [textContent]="content()"
    ></div>
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      width: 100%;
      height: 100%;
      overflow: hidden;
    }
    :host(.valign-top) {
      justify-content: flex-start;
    }
    :host(.valign-middle) {
      justify-content: center;
    }
    :host(.valign-bottom) {
      justify-content: flex-end;
    }
    .text {
      white-space: pre-wrap;
      overflow-wrap: break-word;
      line-height: 1.2;
      max-height: 100%;
    }
    .family-condensed {
      font-family: 'Roboto Condensed', var(--font-headline, sans-serif);
    }
    .color-default {
      color: var(--color-external-text);
    }
    .color-primary {
      color: var(--color-external-primary);
    }
    .color-secondary {
      color: var(--color-external-secondary);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TextWidgetComponent {
  readonly widgetConfig = input<WidgetConfig>(EMPTY_WIDGET);

  protected readonly content = computed(() => String(storedOption(this.widgetConfig(), 'content', '')));
  protected readonly fontSize = computed(() => Number(storedOption(this.widgetConfig(), 'fontSize', 24)) || 24);
  protected readonly fitMode = computed(() => storedOption<TextFitMode>(this.widgetConfig(), 'fitMode', 'shrink'));
  protected readonly align = computed(() => storedOption(this.widgetConfig(), 'align', 'left'));
  protected readonly fontFamily = computed(() => storedOption(this.widgetConfig(), 'fontFamily', 'roboto'));
  protected readonly bold = computed(() => storedOption(this.widgetConfig(), 'bold', 400));
  protected readonly color = computed(() => storedOption(this.widgetConfig(), 'color', 'default'));
  protected readonly verticalAlign = computed(() => storedOption(this.widgetConfig(), 'verticalAlign', 'middle'));

  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  private readonly text = viewChild.required<ElementRef<HTMLElement>>('text');
  private readonly fitted = signal<number | null>(null);
  protected readonly size = computed(() =>
    this.fitMode() === 'fixed' ? this.fontSize() : (this.fitted() ?? this.fontSize()),
  );

  constructor() {
    effect(() => {
      this.content();
      this.fontFamily();
      this.bold();
      this.fitMode();
      this.fontSize();
      untracked(() => this.fit());
    });
    let timer: ReturnType<typeof setTimeout> | undefined;
    const later = () => {
      clearTimeout(timer);
      timer = setTimeout(() => this.fit(), TEXT_FIT_MS);
    };
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(later) : null;
    observer?.observe(this.host);
    afterNextRender(() => {
      this.fit();
      void document.fonts?.ready.then(() => this.fit());
    });
    inject(DestroyRef).onDestroy(() => {
      clearTimeout(timer);
      observer?.disconnect();
    });
  }

  /** Fits the text to the box as it is now. */
  fit(): void {
    const element = this.text()?.nativeElement;
    if (!element) return;
    const box = { width: this.host.clientWidth, height: this.host.clientHeight };
    const fits = (size: number) => {
      element.style.fontSize = size + 'px';
      return element.scrollWidth <= box.width + 1 && element.scrollHeight <= box.height + 1;
    };
    const size = fitTextSize(this.fitMode(), this.fontSize(), box, fits);
    if (size === null) {
      element.style.fontSize = this.size() + 'px';
      return;
    }
    element.style.fontSize = size + 'px';
    this.fitted.set(size);
  }
}
