import { Injectable } from '@angular/core';
import { BehaviorSubject } from 'rxjs';

import { AppLogger } from '@zel/engine';
import { newDisplayId } from './display-id';
import type { ScreenConfig } from './model';
import { readStoredPairs, writeStoredPairs } from './session-store';

export const SCREENS_STORAGE_KEY = 'pro-display-screens';

/** The screens one window uses, kept in its session storage. */
@Injectable({ providedIn: 'root' })
export class ScreenConfigService {
  private readonly log = AppLogger.get('ScreenConfigService');
  private screens = new Map<string, ScreenConfig>();
  private selectedId = 'default';
  private readonly screensSubject = new BehaviorSubject<ScreenConfig[]>([]);
  /** Deep copies of every screen, published on every change. */
  readonly screens$ = this.screensSubject.asObservable();

  constructor() {
    this.screens = readStoredPairs<ScreenConfig>(SCREENS_STORAGE_KEY, this.log);
    this.publish();
  }

  get selectedScreenId(): string {
    return this.selectedId;
  }

  getScreen(id: string): ScreenConfig {
    const screen = this.screens.get(id);
    if (!screen) throw new Error(`Screen "${id}" not found`);
    return structuredClone(screen);
  }

  selectScreen(id: string): void {
    this.selectedId = id;
  }

  listScreens(): ScreenConfig[] {
    return [...this.screens.values()].map((s) => structuredClone(s));
  }

  saveScreen(screen: ScreenConfig): void {
    this.screens.set(screen._id, structuredClone(screen));
    this.changed();
  }

  deleteScreen(id: string): void {
    this.screens.delete(id);
    this.changed();
  }

  /** Stores a copy under a new id and gives the stored copy. */
  addScreen(screen: ScreenConfig): ScreenConfig {
    const stored = { ...structuredClone(screen), _id: newDisplayId() };
    this.screens.set(stored._id, stored);
    this.changed();
    return structuredClone(stored);
  }

  /** Reads the screens back from session storage; the selection stays when its screen still exists. */
  reloadScreenData(): void {
    this.screens = readStoredPairs<ScreenConfig>(SCREENS_STORAGE_KEY, this.log);
    if (!this.screens.has(this.selectedId)) this.selectedId = 'default';
    this.publish();
  }

  loadExternalScreens(screens: ScreenConfig[]): void {
    this.screens = new Map(screens.map((s) => [s._id, structuredClone(s)]));
    this.changed();
  }

  private changed(): void {
    writeStoredPairs(SCREENS_STORAGE_KEY, this.screens, this.log);
    this.publish();
  }

  private publish(): void {
    this.screensSubject.next(this.listScreens());
  }
}
