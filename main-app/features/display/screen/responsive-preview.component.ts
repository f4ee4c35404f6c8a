import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  afterEveryRender,
  inject,
  input,
  output,
  signal,
} from '@angular/core';

/** The scale that fits a `width` x `height` drawing into a box, never above 1. */
export function previewScale(boxWidth: number, boxHeight: number, width: number, height: number): number {
  if (!(boxWidth > 0 && boxHeight > 0 && width > 0 && height > 0)) return 1;
  return Math.min(boxWidth / width, boxHeight / height, 1);
}

/** Draws its content at `width` x `height` px, scaled down to the box it has (16:9, at most its container's width). */
@Component({
  selector: 'display-app-responsive-preview',
  host: { class: 'display-app-responsive-preview' },
  template: `
    <div
      class="stage"
      [style.width.px]="width()"
      [style.height.px]="height()"
      [style.transform]="'scale(' + scale() + ')'"
    >
      <ng-content />
    </div>
  `,
  styles: `
    :host {
      display: block;
      position: relative;
      width: 100%;
      max-width: 100%;
      aspect-ratio: 16 / 9;
      overflow: hidden;
    }
    .stage {
      position: absolute;
      left: 0;
      top: 0;
      transform-origin: 0 0;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ResponsivePreviewComponent {
  readonly width = input(1920);
  readonly height = input(1080);
  readonly scaleChanged = output<number>();
  readonly scale = signal(1);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;

  constructor() {
    const measure = () => this.measure();
    afterEveryRender(measure);
    window.addEventListener('resize', measure);
    inject(DestroyRef).onDestroy(() => window.removeEventListener('resize', measure));
  }

  /** Takes the box's size again; emits the new scale when it changed. */
  measure(): void {
    const rect = this.host.getBoundingClientRect();
    const scale = previewScale(rect.width, rect.height, this.width(), this.height());
    if (scale === this.scale()) return;
    this.scale.set(scale);
    this.scaleChanged.emit(scale);
  }
}
