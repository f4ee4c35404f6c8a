// The tags of the local players: one registry with a reference count per tag and a use count
// per colour, so that a new tag gets the least used colour.
import { Injectable, signal } from '@angular/core';

import { newId } from '@zel/engine';

import { TAG_COLORS, type PlayerTag, type TagColor } from './player-records';

@Injectable({ providedIn: 'root' })
export class TagManager {
  readonly allTags = signal<PlayerTag[]>([]);
  private readonly references = new Map<string, number>();
  private readonly colorUses = new Map<TagColor, number>(TAG_COLORS.map((c) => [c, 0]));

  /** Counts the tags of the players (with `reset`, from nothing). */
  collectTags(players: ReadonlyArray<{ tags?: PlayerTag[] }>, reset = false): void {
    if (reset) {
      this.references.clear();
      for (const color of TAG_COLORS) this.colorUses.set(color, 0);
      this.allTags.set([]);
    }
    const added: PlayerTag[] = [];
    for (const player of players) {
      for (const tag of Array.isArray(player.tags) ? player.tags : []) {
        const count = this.references.get(tag._id);
        if (count !== undefined) {
          this.references.set(tag._id, count + 1);
          continue;
        }
        this.references.set(tag._id, 1);
        this.useColor(tag.color, 1);
        added.push(tag);
      }
    }
    if (added.length) this.allTags.update((tags) => [...tags, ...added]);
  }

  /** The existing tag of that name (trimmed, lower case), else a new one with the next colour. */
  newTag(name: string): PlayerTag {
    const normalized = name.trim().toLowerCase();
    const existing = this.allTags().find((tag) => tag.name === normalized);
    if (existing) return existing;
    const tag: PlayerTag = { _id: newId(), name: normalized, color: this.getNextColor() };
    this.references.set(tag._id, 1);
    this.useColor(tag.color, 1);
    this.allTags.update((tags) => [...tags, tag]);
    return tag;
  }

  addTag(tagId: string): void {
    const count = this.references.get(tagId);
    if (count === undefined) throw new Error('Tag not found');
    this.references.set(tagId, count + 1);
  }

  importTag(tag: PlayerTag): void {
    if (this.references.has(tag._id)) return;
    this.references.set(tag._id, 1);
    this.useColor(tag.color, 1);
    this.allTags.update((tags) => [...tags, tag]);
  }

  removeTag(tagId: string): void {
    const count = this.references.get(tagId);
    if (count === undefined) {
      console.warn('Tag not found', tagId);
      return;
    }
    if (count > 1) {
      this.references.set(tagId, count - 1);
      return;
    }
    this.references.delete(tagId);
    const tag = this.allTags().find((t) => t._id === tagId);
    if (tag) this.useColor(tag.color, -1);
    this.allTags.update((tags) => tags.filter((t) => t._id !== tagId));
  }

  /** The colour with the fewest uses; ties go to the earlier colour. */
  getNextColor(): TagColor {
    let best: TagColor = TAG_COLORS[0];
    for (const color of TAG_COLORS)
      if ((this.colorUses.get(color) ?? 0) < (this.colorUses.get(best) ?? 0)) best = color;
    return best;
  }

  /** References of a tag (0 when unknown). */
  referenceCount(tagId: string): number {
    return this.references.get(tagId) ?? 0;
  }

  private useColor(color: TagColor, delta: number): void {
    if (!this.colorUses.has(color)) return;
    this.colorUses.set(color, Math.max(0, (this.colorUses.get(color) ?? 0) + delta));
  }
}
