import { DestroyRef, Injectable, inject, signal } from '@angular/core';
import { DOCUMENT } from '@angular/common';

import { AppLogger } from '@zel/engine';

/** The vendor-prefixed members older web views still have. */
interface PrefixedDocument extends Document {
  webkitFullscreenElement?: Element | null;
  webkitExitFullscreen?: () => Promise<void> | void;
}
interface PrefixedElement extends HTMLElement {
  webkitRequestFullscreen?: () => Promise<void> | void;
}

const CHANGE_EVENTS = ['fullscreenchange', 'webkitfullscreenchange'];

/**
 * Full screen of the whole window. The flag follows only the document's own events, so
 * leaving full screen by the Escape key shows as well.
 */
@Injectable({ providedIn: 'root' })
export class BrowserFullscreenService {
  private readonly logger = AppLogger.get('BrowserFullscreenService');
  private readonly document = inject(DOCUMENT) as PrefixedDocument;
  private readonly flag = signal(false);

  /** True while the document has a full-screen element. */
  readonly isFullscreenSignal = this.flag.asReadonly();

  constructor() {
    const update = () => this.flag.set(this.fullscreenElement() !== null);
    for (const name of CHANGE_EVENTS) this.document.addEventListener(name, update);
    inject(DestroyRef).onDestroy(() => {
      for (const name of CHANGE_EVENTS) this.document.removeEventListener(name, update);
    });
    update();
  }

  get isFullscreen(): boolean {
    return this.flag();
  }

  toggle(): Promise<void> {
    return this.fullscreenElement() !== null ? this.exitIfActive() : this.enter();
  }

  async enter(): Promise<void> {
    const element = this.document.documentElement as PrefixedElement;
    try {
      if (typeof element.requestFullscreen === 'function') await element.requestFullscreen();
      else if (typeof element.webkitRequestFullscreen === 'function') await element.webkitRequestFullscreen();
    } catch (error) {
      this.logger.error('Error entering fullscreen', error);
    }
  }

  async exitIfActive(): Promise<void> {
    if (this.fullscreenElement() === null) return;
    try {
      if (typeof this.document.exitFullscreen === 'function') await this.document.exitFullscreen();
      else if (typeof this.document.webkitExitFullscreen === 'function') await this.document.webkitExitFullscreen();
    } catch (error) {
      this.logger.error('Error exiting fullscreen', error);
    }
  }

  private fullscreenElement(): Element | null {
    return this.document.fullscreenElement ?? this.document.webkitFullscreenElement ?? null;
  }
}
