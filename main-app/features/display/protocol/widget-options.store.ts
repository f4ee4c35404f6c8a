import { Injectable, inject } from '@angular/core';

import { AppLogger } from '@zel/engine';
import type { WidgetControlValues, WidgetOptionValues } from '../../../shell';
import { LOCAL_STORAGE } from '../../../storage';

export const GLOBAL_WIDGET_OPTIONS_KEY = 'zel-widget-options-global';
export const SCREEN_WIDGET_OPTIONS_PREFIX = 'zel-widget-options-';

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The operator's live widget values in local storage: the global ones, and the rest per screen. */
@Injectable({ providedIn: 'root' })
export class WidgetOptionsStore {
  private readonly logger = AppLogger.get('WidgetOptionsStore');
  private readonly storage = inject(LOCAL_STORAGE);

  saveWidgetOptions(screenId: string, controlValues: WidgetControlValues): void {
    const { _global: global, ...rest } = controlValues;
    try {
      if (global) this.storage.setItem(GLOBAL_WIDGET_OPTIONS_KEY, JSON.stringify(global));
      this.storage.setItem(SCREEN_WIDGET_OPTIONS_PREFIX + screenId, JSON.stringify(rest));
    } catch (error) {
      this.logger.error('Unable to store the widget options', error);
    }
  }

  /** The stored global values, or nothing. */
  getGlobalWidgetOptions(): WidgetOptionValues | undefined {
    const stored = this.read(GLOBAL_WIDGET_OPTIONS_KEY);
    return isRecord(stored) ? stored : undefined;
  }

  /** The stored values of a screen, or {}. */
  getScreenSpecificWidgetOptions(screenId: string): WidgetControlValues {
    const stored = this.read(SCREEN_WIDGET_OPTIONS_PREFIX + screenId);
    if (!isRecord(stored)) return {};
    return Object.fromEntries(Object.entries(stored).filter(([, values]) => isRecord(values))) as WidgetControlValues;
  }

  private read(key: string): unknown {
    const text = this.storage.getItem(key);
    if (text === null) return undefined;
    try {
      return JSON.parse(text);
    } catch {
      this.logger.warn(`Unreadable widget options under ${key}, using the defaults`);
      return undefined;
    }
  }
}
