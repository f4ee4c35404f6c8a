import { ChangeDetectionStrategy, Component, computed, effect, inject, model, output, untracked } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';
import { firstValueFrom } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { ZelIconButton, ZelLengthError, ZelLengthLimit, ZelStarRating } from '../../../ui-kit';
import { DELETE_PLAYER_RESULT, EditLocalPlayerDialogComponent } from '../dialogs/edit-local-player-dialog.component';
import { ExternalPlayerDetailsComponent } from '../dialogs/external-player-details.component';
import { ZelTagsComponent } from '../dialogs/zel-tags.component';
import {
  LocalPlayerDbService,
  TagManager,
  UserSettingsService,
  type LocalDBPlayer,
  type PlayerTag,
} from '../../../players';

/** Quick edits of the selected player beside the table; every change is stored at once. */
@Component({
  selector: 'app-player-side-panel',
  imports: [
    ExternalPlayerDetailsComponent,
    TranslatePipe,
    ZelIconButton,
    ZelLengthError,
    ZelLengthLimit,
    ZelStarRating,
    ZelTagsComponent,
  ],
  host: { class: 'app-player-side-panel' },
  template: `
    @if (player(); as p) {
      <div class="panel-actions">
        <zel-icon-button
          icon="edit"
          data-testid="side-panel-edit"
          [attr.aria-label]="'COMMON-BTN-EDIT' | translate"
          (click)="openEditDialog()"
        />
        <zel-icon-button
          icon="close"
          [attr.aria-label]="'COMMON-BTN-CLOSE' | translate"
          (click)="closeSidePanel.emit()"
        />
      </div>
      <div class="panel-name" data-testid="side-panel-name">
        @if (p.firstName || p.lastName) {
          <div class="name">{{ fullName() }}</div>
          @if (p.nickName) {
            <div class="nick">{{ p.nickName }}</div>
          }
        } @else {
          <div class="name">{{ p.nickName }}</div>
        }
      </div>
      @if (settings()?.usePlayerRating) {
        <zel-star-rating
          class="panel-rating"
          size="large"
          [rating]="p.rating ?? 0"
          (ratingChange)="store({ rating: $event ?? 0 })"
        />
      }
      @if (settings()?.useMemberStatus && p.member) {
        <span class="member-tag">{{ 'PLAYER_DB-TAG-MEMBER' | translate }}</span>
      }
      <zel-tags [tagManager]="tagManager" [(selectedTags)]="selectedTags" (tagsChanged)="store({ tags: $event })" />
      <textarea
        #comment
        class="panel-comment"
        data-testid="side-panel-comment"
        zelLengthLimit="5000"
        #commentLimit="zelLengthLimit"
        rows="5"
        [value]="p.comment ?? ''"
        [placeholder]="'PLAYER_DB-COLUMN-COMMENT' | translate"
        (blur)="storeComment(comment.value)"
      ></textarea>
      <zel-length-error [limit]="commentLimit" />
      @if (settings()?.useExternalDatabase) {
        @for (ref of p.refs ?? []; track ref.source + '/' + ref._id) {
          <app-external-player-details [playerRef]="ref" [headline]="'PLAYER_DB-FORM_HEADLINE_REF-' + ref.source" />
        }
      }
    }
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      gap: 12px;
      width: 336px;
      box-sizing: border-box;
      padding: 16px;
      border-radius: 12px;
      background: var(--background-bg-cards);
    }
    .panel-actions {
      display: flex;
      justify-content: flex-end;
    }
    .name {
      font-size: 20px;
      font-weight: 500;
    }
    .nick {
      color: var(--foreground-fg-muted);
    }
    .panel-tags {
      display: flex;
      flex-wrap: wrap;
      gap: 4px;
    }
    .player-tag,
    .member-tag {
      padding: 0 8px;
      border-radius: 10px;
      font-size: 12px;
      color: #fff;
      align-self: flex-start;
    }
    .member-tag {
      background: var(--accent-primary-dark);
    }
    .panel-comment {
      font: inherit;
      padding: 8px;
      border-radius: 8px;
      border: 1px solid var(--foreground-fg-lines-darker);
      background: transparent;
      color: inherit;
      resize: vertical;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PlayerSidePanelComponent {
  readonly player = model<LocalDBPlayer | undefined>(undefined);
  readonly selectedTags = model<PlayerTag[]>([]);
  readonly closeSidePanel = output<void>();

  private readonly log = AppLogger.get('PlayerSidePanelComponent');
  private readonly local = inject(LocalPlayerDbService);
  private readonly dialog = inject(MatDialog);
  /** The side panel edits tags on the application's registry: counts change at once. */
  protected readonly tagManager = inject(TagManager);
  protected readonly settings = inject(UserSettingsService).localPlayerDBSettings;
  protected readonly fullName = computed(() => {
    const p = this.player();
    return [p?.firstName, p?.lastName].filter(Boolean).join(' ');
  });

  /** The edit dialog's result is stored as a patch; "<delete>" deletes the player and closes the panel. */
  protected async openEditDialog(): Promise<void> {
    const player = this.player();
    if (!player) return;
    const result = await firstValueFrom(
      this.dialog
        .open<EditLocalPlayerDialogComponent, LocalDBPlayer, LocalDBPlayer | string>(EditLocalPlayerDialogComponent, {
          data: player,
          width: '800px',
          maxWidth: '95vw',
        })
        .afterClosed(),
    );
    if (result === DELETE_PLAYER_RESULT) {
      try {
        await this.local.deletePlayer(player._id);
        this.closeSidePanel.emit();
      } catch (error) {
        this.log.error('Error deleting player', error);
      }
    } else if (result && typeof result === 'object') {
      await this.store(result, true);
    }
  }

  constructor() {
    // The tag input shows the tags of the player shown.
    effect(() => {
      const tags = this.player()?.tags ?? [];
      untracked(() => this.selectedTags.set([...tags]));
    });
  }

  protected storeComment(text: string): void {
    if (text === (this.player()?.comment ?? '')) return;
    void this.store({ comment: text });
  }

  /** Stores one changed field and shows the stored result. */
  async store(patch: Partial<LocalDBPlayer>, replace = false): Promise<void> {
    const player = this.player();
    if (!player) return;
    try {
      const stored = await this.local.updatePlayer(player._id, patch, replace);
      this.player.set(stored);
      this.selectedTags.set([...(stored.tags ?? [])]);
    } catch (error) {
      this.log.error('Error saving player', error);
    }
  }
}
