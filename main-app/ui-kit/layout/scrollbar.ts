import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  afterNextRender,
  inject,
  input,
  viewChild,
} from '@angular/core';
import { OverlayScrollbars, type PartialOptions } from 'overlayscrollbars';

/** A custom scrollbar drawn over the host once its content exists. */
@Component({
  selector: 'zel-scrollbar',
  host: { class: 'zel-scrollbar' },
  template: '<div #viewport class="zel-scrollbar-viewport"><ng-content /></div>',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelScrollbar {
  readonly options = input<PartialOptions>({});
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  private readonly viewport = viewChild.required<ElementRef<HTMLElement>>('viewport');
  private instance?: OverlayScrollbars;

  constructor() {
    afterNextRender(() => {
      this.instance = OverlayScrollbars(
        { target: this.host, elements: { viewport: this.viewport().nativeElement } },
        this.options(),
      );
    });
    inject(DestroyRef).onDestroy(() => this.instance?.destroy());
  }

  /** The scrolling element. */
  get viewportElement(): HTMLElement {
    return this.viewport().nativeElement;
  }
}
