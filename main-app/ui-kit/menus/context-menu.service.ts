import {
  OverlayRef,
  createCloseScrollStrategy,
  createFlexibleConnectedPositionStrategy,
  createOverlayRef,
} from '@angular/cdk/overlay';
import { ComponentPortal } from '@angular/cdk/portal';
import { DOCUMENT } from '@angular/common';
import { ComponentRef, Injectable, InjectionToken, Injector, Type, inject } from '@angular/core';

/** Under this token a context menu's content component receives the menu's `data`. */
export const ZEL_CONTEXT_MENU_DATA = new InjectionToken<unknown>('ZEL_CONTEXT_MENU_DATA');

export interface ContextMenuOptions<T = unknown> {
  /** Top left corner of the menu, in window pixels. */
  position: { x: number; y: number };
  component?: Type<T>;
  data?: unknown;
  panelClass?: string | string[];
  /** Presses outside the menu close it (default true). */
  closeOnBackdropClick?: boolean;
}

/** Presses inside elements with these classes never close the open menu. */
const MENU_SELECTOR = '.zel-menu, .zel-menu-no-style';
/** The menu keeps at least this distance to the window's edges. */
export const CONTEXT_MENU_VIEWPORT_MARGIN = 8;

/** One context menu at a time, shown at the pointer. */
@Injectable({ providedIn: 'root' })
export class ContextMenuService {
  private readonly injector = inject(Injector);
  private readonly document = inject(DOCUMENT);
  private overlayRef?: OverlayRef;
  private stopWatch?: () => void;

  open<T>(options: ContextMenuOptions<T>): ComponentRef<T> | undefined {
    this.close();
    const positionStrategy = createFlexibleConnectedPositionStrategy(this.injector, options.position)
      .withPositions([{ originX: 'start', originY: 'top', overlayX: 'start', overlayY: 'top' }])
      .withViewportMargin(CONTEXT_MENU_VIEWPORT_MARGIN)
      .withFlexibleDimensions(false)
      .withPush(true);
    const extra = options.panelClass ?? [];
    const overlayRef = createOverlayRef(this.injector, {
      positionStrategy,
      scrollStrategy: createCloseScrollStrategy(this.injector),
      hasBackdrop: true,
      backdropClass: 'cdk-overlay-transparent-backdrop',
      panelClass: ['zel', ...(Array.isArray(extra) ? extra : [extra])],
    });
    this.overlayRef = overlayRef;
    // The scroll strategy detaches the overlay: the menu is then closed for good.
    overlayRef.detachments().subscribe(() => {
      if (this.overlayRef === overlayRef) this.close();
    });
    if (options.closeOnBackdropClick !== false) this.watchOutsidePresses();
    if (!options.component) return undefined;
    const injector = Injector.create({
      providers: [{ provide: ZEL_CONTEXT_MENU_DATA, useValue: options.data }],
      parent: this.injector,
    });
    return overlayRef.attach(new ComponentPortal(options.component, null, injector));
  }

  /** Opens the menu at the event's pointer; the event goes no further. */
  openFromEvent<T>(event: MouseEvent, options: Omit<ContextMenuOptions<T>, 'position'>): ComponentRef<T> | undefined {
    event.preventDefault();
    event.stopPropagation();
    return this.open({ ...options, position: { x: event.clientX, y: event.clientY } });
  }

  close(): void {
    this.stopWatch?.();
    this.stopWatch = undefined;
    const overlayRef = this.overlayRef;
    this.overlayRef = undefined;
    overlayRef?.dispose();
  }

  isOpen(): boolean {
    return this.overlayRef !== undefined;
  }

  private watchOutsidePresses(): void {
    const onPress = (event: Event) => {
      const target = event.target;
      if (target instanceof Element && target.closest(MENU_SELECTOR)) return;
      this.close();
    };
    this.document.addEventListener('mousedown', onPress, true);
    this.document.addEventListener('contextmenu', onPress, true);
    this.stopWatch = () => {
      this.document.removeEventListener('mousedown', onPress, true);
      this.document.removeEventListener('contextmenu', onPress, true);
    };
  }
}
