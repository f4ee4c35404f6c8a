import {
  AfterViewInit,
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  inject,
  input,
  output,
  signal,
  viewChild,
} from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIconButton } from '../buttons/icon-button';

/**
 * The overlay pane's class that takes a dialog out of sight at once (the kit's style): for a
 * dialog that leaves without an exit animation, added as it starts to close.
 */
export const DIALOG_LEFT_CLASS = 'zel-dialog-left';

/** The column frame of a dialog. */
@Component({
  selector: 'zel-dialog',
  host: { class: 'zel-dialog', '[class.info]': "dialogStyle() === 'info'" },
  template: '<ng-content />',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelDialog {
  readonly dialogStyle = input<'default' | 'info'>('default');
}

@Component({
  selector: 'zel-dialog-header',
  imports: [TranslatePipe, ZelIconButton],
  host: { class: 'zel-dialog-header' },
  template: `
    <div class="zel-dialog-titles">
      <h2 class="zel-dialog-title">{{ title() | translate }}</h2>
      @if (subtitle()) {
        <span class="zel-dialog-subtitle">{{ subtitle() | translate }}</span>
      }
    </div>
    <ng-content />
    @if (closeButtonVisible()) {
      <zel-icon-button class="close-btn" icon="close" size="medium" (click)="close.emit()" />
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelDialogHeader {
  readonly title = input.required<string>();
  readonly subtitle = input<string | undefined>(undefined);
  readonly closeButtonVisible = input(true);
  readonly close = output<void>();
}

/** The scrolling body of a dialog; `scrollable` while its content is taller than its box. */
@Component({
  selector: 'zel-dialog-content',
  host: { class: 'zel-dialog-content', '[class.scrollable]': 'scrollable()' },
  template: '<div #inner class="zel-dialog-content-inner"><ng-content /></div>',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelDialogContent implements AfterViewInit {
  readonly scrollable = signal(false);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  private readonly inner = viewChild.required<ElementRef<HTMLElement>>('inner');
  private readonly destroyRef = inject(DestroyRef);

  ngAfterViewInit(): void {
    this.check();
    if (typeof ResizeObserver === 'undefined') return;
    let frame = 0;
    const observer = new ResizeObserver((entries) => {
      cancelAnimationFrame(frame);
      // A box of no size (hidden, as a closing dialog's is) has nothing to scroll: no frame reads
      // its sizes, which would take a style pass of its own.
      const own = entries.find((entry) => entry.target === this.host)?.contentRect;
      if (own && own.width === 0 && own.height === 0) return this.scrollable.set(false);
      frame = requestAnimationFrame(() => this.check());
    });
    observer.observe(this.host);
    observer.observe(this.inner().nativeElement);
    this.destroyRef.onDestroy(() => {
      cancelAnimationFrame(frame);
      observer.disconnect();
    });
  }

  private check(): void {
    this.scrollable.set(this.host.scrollHeight > this.host.clientHeight);
  }
}

/** The button row of a dialog (`spread` spreads the buttons over the width). */
@Component({
  selector: 'zel-dialog-actions',
  host: { class: 'zel-dialog-actions' },
  template: '<ng-content />',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelDialogActions {}
