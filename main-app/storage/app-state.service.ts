import { Injectable, inject, signal } from '@angular/core';

import { LOCAL_STORAGE } from './browser-storage';

export const MACHINE_ID_KEY = 'zelsync_machine_id';
const MACHINE_ID_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-';
const MACHINE_ID_LENGTH = 21;

/** A new machine id: 21 characters drawn uniformly from A-Z, a-z, 0-9, "_" and "-". */
export function newMachineId(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(MACHINE_ID_LENGTH));
  // 64 characters: the low six bits of a random byte pick one without bias.
  return Array.from(bytes, (b) => MACHINE_ID_ALPHABET[b & 63]).join('');
}

/** This installation's identity and whether the application has become ready. */
@Injectable({ providedIn: 'root' })
export class AppStateService {
  private readonly machine = signal<string | undefined>(undefined);
  private readonly ready = signal(false);
  private readonly storage = inject(LOCAL_STORAGE);

  /** The machine id stamped on every stored transaction; nothing until the application is ready. */
  readonly machineId = this.machine.asReadonly();
  readonly applicationReady = this.ready.asReadonly();

  /** Reads the machine id from local storage, or draws and stores a new one; then marks ready. */
  markApplicationReady(): void {
    let id = this.storage.getItem(MACHINE_ID_KEY);
    if (!id) {
      id = newMachineId();
      try {
        this.storage.setItem(MACHINE_ID_KEY, id);
      } catch {
        // storage full or blocked: the id holds for this page's life
      }
    }
    this.machine.set(id);
    this.ready.set(true);
  }
}
