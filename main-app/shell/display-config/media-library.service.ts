import { Injectable, signal, type Signal } from '@angular/core';

import { DEFAULT_ATTACHMENTS } from './default-attachments';
import type { DisplayAttachment } from './model';

/** The image attachments one window uses (not persisted). */
@Injectable({ providedIn: 'root' })
export class MediaLibraryService {
  private readonly attachments = signal<Record<string, DisplayAttachment>>(DEFAULT_ATTACHMENTS);

  init(attachments: Record<string, DisplayAttachment>): void {
    this.attachments.set({ ...attachments });
  }

  getAttachments(): Signal<Record<string, DisplayAttachment>> {
    return this.attachments.asReadonly();
  }

  getAttachment(name: string): DisplayAttachment | undefined {
    const map = this.attachments();
    return Object.prototype.hasOwnProperty.call(map, name) ? map[name] : undefined;
  }

  /** Stores the file under its name once it has been read: its type and the base64 part of its data URL. */
  async addAttachment(file: File): Promise<void> {
    const dataUrl = await new Promise<string>((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result));
      reader.onerror = () => reject(reader.error ?? new Error(`Could not read ${file.name}`));
      reader.readAsDataURL(file);
    });
    const data = dataUrl.slice(dataUrl.indexOf(',') + 1);
    this.attachments.update((map) => ({ ...map, [file.name]: { content_type: file.type, data } }));
  }

  deleteAttachment(name: string): void {
    this.attachments.update((map) => {
      const next = { ...map };
      delete next[name];
      return next;
    });
  }
}
