import { ChangeDetectionStrategy, Component, computed, input, model, output, signal } from '@angular/core';

import { ZelIcon, ZelLengthError, ZelLengthLimit } from '../../../ui-kit';
import type { PlayerTag } from '../../../players';
import type { TagSource } from './player-form';

/** How long a typed tag waits after Enter or comma before it is added. */
export const TAG_COMMIT_DELAY_MS = 100;

/** The tags of a player as coloured chips, with a text input and a list of known tags. */
@Component({
  selector: 'zel-tags',
  imports: [ZelIcon, ZelLengthError, ZelLengthLimit],
  host: { class: 'zel-tags' },
  template: `
    @for (tag of selectedTags(); track tag._id) {
      <span class="tag-chip" [class]="'bg-modi-' + tag.color" [attr.data-tag]="tag.name">
        {{ tag.name }}
        <button type="button" class="tag-remove" [attr.aria-label]="tag.name" (click)="remove(tag)">
          <zel-icon icon="close" />
        </button>
      </span>
    }
    <div class="tag-input-wrap">
      <input
        #input
        class="tag-input"
        type="text"
        placeholder="+ Add Tag"
        zelLengthLimit="200"
        #tagLimit="zelLengthLimit"
        autocomplete="off"
        [value]="textInput()"
        (input)="textInput.set(input.value)"
        (focus)="open.set(true)"
        (blur)="open.set(false)"
        (keydown)="onKey($event)"
      />
      <zel-length-error [limit]="tagLimit" />
      @if (open() && suggestions().length) {
        <div class="tag-suggestions" role="listbox">
          @for (tag of suggestions(); track tag._id; let i = $index) {
            <div
              class="tag-suggestion"
              role="option"
              [class.active]="i === 0"
              (mousedown)="$event.preventDefault(); choose(tag)"
            >
              {{ tag.name }}
            </div>
          }
        </div>
      }
    </div>
  `,
  styles: `
    :host {
      display: flex;
      flex-wrap: wrap;
      align-items: center;
      gap: 4px;
    }
    .tag-chip {
      display: inline-flex;
      align-items: center;
      gap: 2px;
      padding: 0 4px 0 8px;
      border-radius: 12px;
      color: #fff;
      font-size: 13px;
    }
    .tag-remove {
      display: flex;
      border: none;
      background: none;
      color: inherit;
      cursor: pointer;
      padding: 0;
    }
    .tag-remove zel-icon {
      font-size: 14px;
    }
    .tag-input-wrap {
      position: relative;
    }
    .tag-input {
      border: none;
      outline: none;
      background: transparent;
      color: inherit;
      font: inherit;
      width: 120px;
    }
    .tag-suggestions {
      position: absolute;
      z-index: 20;
      top: 100%;
      left: 0;
      min-width: 160px;
      max-height: 200px;
      overflow-y: auto;
      border-radius: 8px;
      background: var(--background-bg-cards);
      box-shadow: var(--shadow-overlay);
    }
    .tag-suggestion {
      padding: 6px 12px;
      cursor: pointer;
    }
    .tag-suggestion.active {
      background: var(--accent-primary-light);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelTagsComponent {
  readonly tagManager = input.required<TagSource>();
  readonly selectedTags = model<PlayerTag[]>([]);
  readonly textInput = model('');
  readonly tagsChanged = output<PlayerTag[]>();

  protected readonly open = signal(false);
  private readonly version = signal(0);
  protected readonly suggestions = computed(() => {
    this.version();
    const text = this.textInput().toLowerCase();
    const chosen = new Set(this.selectedTags().map((t) => t.name));
    return this.tagManager()
      .allTags()
      .filter((t) => !chosen.has(t.name) && t.name.toLowerCase().includes(text));
  });

  protected onKey(event: KeyboardEvent): void {
    if (event.key !== 'Enter' && event.key !== ',') return;
    event.preventDefault();
    setTimeout(() => this.addTyped(), TAG_COMMIT_DELAY_MS);
  }

  private addTyped(): void {
    const text = this.textInput().trim();
    if (!text) return;
    const tag = this.tagManager().newTag(text);
    if (!this.selectedTags().some((t) => t._id === tag._id)) this.append(tag);
    this.textInput.set('');
    this.version.update((n) => n + 1);
  }

  protected choose(tag: PlayerTag): void {
    this.tagManager().addTag(tag._id);
    this.append(tag);
    this.textInput.set('');
  }

  protected remove(tag: PlayerTag): void {
    this.selectedTags.set(this.selectedTags().filter((t) => t._id !== tag._id));
    this.tagManager().removeTag(tag._id);
    this.tagsChanged.emit(this.selectedTags());
  }

  private append(tag: PlayerTag): void {
    this.selectedTags.set([...this.selectedTags(), tag]);
    this.tagsChanged.emit(this.selectedTags());
  }
}
