import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { bottts } from '@dicebear/collection';
import { createAvatar } from '@dicebear/core';

/** The background colours the avatar generator chooses from. */
export const AVATAR_BACKGROUNDS = [
  'ffa11b',
  'e53834',
  'fe5721',
  '00b8d4',
  '28a59a',
  '8ebb5d',
  '43a4f5',
  '9c27b0',
  'b00020',
] as const;

/** The generated robot avatar of a seed as an image address; an empty seed gives none. */
export function avatarDataUri(seed: string | null | undefined): string {
  if (!seed) return '';
  return createAvatar(bottts, { seed, scale: 85, backgroundColor: [...AVATAR_BACKGROUNDS] }).toDataUri();
}

/** A round avatar drawn from a seed (the user's e-mail address). */
@Component({
  selector: 'zel-gravatar-icon',
  host: { class: 'zel-gravatar-icon' },
  template: `
    @if (src(); as src) {
      <img [src]="src" alt="" draggable="false" />
    }
  `,
  styles: `
    :host {
      display: inline-block;
      width: 32px;
      height: 32px;
      border-radius: 50%;
      overflow: hidden;
      background: var(--accent-primary);
    }
    img {
      display: block;
      width: 100%;
      height: 100%;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class GravatarIconComponent {
  readonly seed = input<string | null | undefined>('');
  protected readonly src = computed(() => avatarDataUri(this.seed()));
}
