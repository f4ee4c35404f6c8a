import { DestroyRef, Directive, inject, signal } from '@angular/core';
import { MatMenuTrigger } from '@angular/material/menu';

/** Gives a menu trigger the class `open` while its menu is open. */
@Directive({
  selector: '[zelMenuTriggerOpen]',
  host: { '[class.open]': 'open()' },
})
export class ZelMenuTriggerOpen {
  private readonly trigger = inject(MatMenuTrigger);
  protected readonly open = signal(this.trigger.menuOpen);

  constructor() {
    const opened = this.trigger.menuOpened.subscribe(() => this.open.set(true));
    const closed = this.trigger.menuClosed.subscribe(() => this.open.set(false));
    inject(DestroyRef).onDestroy(() => {
      opened.unsubscribe();
      closed.unsubscribe();
    });
  }
}
