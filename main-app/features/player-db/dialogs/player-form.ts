// The rules of the player form: which names make a player valid, and how the
// fields become the stored record.
import type { AbstractControl, ValidationErrors } from '@angular/forms';
import { newId } from '@zel/engine';

import type { LocalDBPlayer, PlayerRef, PlayerTag, TagManager } from '../../../players';

export interface PlayerFormValue {
  firstName: string;
  lastName: string;
  nickName: string;
  chineseName: string;
  rating: number;
  member: boolean;
  memberId: string;
  comment: string;
}

const NAME_FIELDS = ['firstName', 'lastName', 'nickName', 'chineseName'] as const;

/** Valid when at least one name is filled; otherwise the error `noName`. */
export function playerNameValidator(group: AbstractControl): ValidationErrors | null {
  const value = group.getRawValue?.() ?? group.value;
  return NAME_FIELDS.some((f) => String(value?.[f] ?? '').trim() !== '') ? null : { noName: true };
}

/**
 * The player with the form's values: names, comment and member id set or
 * removed when empty, rating removed at 0, member removed when false.
 */
export function playerFromForm(
  player: LocalDBPlayer,
  value: PlayerFormValue,
  tags: readonly PlayerTag[],
  refs: readonly PlayerRef[],
): LocalDBPlayer {
  const next: LocalDBPlayer = { ...player, tags: [...tags], refs: refs.map((r) => ({ ...r })) };
  for (const field of [...NAME_FIELDS, 'comment', 'memberId'] as const) {
    const text = String(value[field] ?? '').trim();
    if (text) next[field] = text;
    else delete next[field];
  }
  if (value.rating) next.rating = value.rating;
  else delete next.rating;
  if (value.member) next.member = true;
  else delete next.member;
  return next;
}

/** The tag source of the tag input. */
export interface TagSource {
  allTags(): PlayerTag[];
  newTag(name: string): PlayerTag;
  addTag(tagId: string): PlayerTag | void;
  removeTag(tagId: string): void;
}

/** A per-edit copy of the tag registry, committed when the form is saved. */
export class IntermediateTagManager {
  private tags: PlayerTag[];
  private current: PlayerTag[];
  private readonly initial: PlayerTag[];

  constructor(
    private readonly registry: TagManager,
    playerTags: readonly PlayerTag[],
  ) {
    this.tags = [...registry.allTags()];
    this.initial = [...playerTags];
    this.current = [...playerTags];
  }

  allTags(): PlayerTag[] {
    return this.tags;
  }

  currentTags(): PlayerTag[] {
    return [...this.current];
  }

  /** The known tag of that name, else a new tag (trimmed, lower case, the registry's next colour) made current. */
  newTag(name: string): PlayerTag {
    const normalized = name.trim().toLowerCase();
    const known = this.tags.find((t) => t.name === normalized);
    if (known) return known;
    const tag: PlayerTag = { _id: newId(), name: normalized, color: this.registry.getNextColor() };
    this.tags = [...this.tags, tag];
    this.current = [...this.current, tag];
    return tag;
  }

  addTag(tagId: string): PlayerTag {
    const tag = this.registry.allTags().find((t) => t._id === tagId) ?? this.tags.find((t) => t._id === tagId);
    if (!tag) throw new Error('Tag not found');
    if (!this.current.some((t) => t._id === tagId)) this.current = [...this.current, tag];
    return tag;
  }

  removeTag(tagId: string): void {
    this.current = this.current.filter((t) => t._id !== tagId);
  }

  /** Hands the changes to the registry: dropped tags lose a reference, new ones gain one or are imported. */
  commit(): void {
    const currentIds = new Set(this.current.map((t) => t._id));
    const initialIds = new Set(this.initial.map((t) => t._id));
    for (const tag of this.initial) if (!currentIds.has(tag._id)) this.registry.removeTag(tag._id);
    for (const tag of this.current) {
      if (initialIds.has(tag._id)) continue;
      if (this.registry.allTags().some((t) => t._id === tag._id)) this.registry.addTag(tag._id);
      else this.registry.importTag(tag);
    }
  }

  reset(): void {
    this.current = [...this.initial];
    this.tags = [...this.registry.allTags()];
  }
}
