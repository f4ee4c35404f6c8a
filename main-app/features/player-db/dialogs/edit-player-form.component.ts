import {
  ChangeDetectionStrategy,
  Component,
  computed,
  effect,
  inject,
  input,
  model,
  output,
  signal,
  untracked,
} from '@angular/core';
import { FormControl, FormGroup, ReactiveFormsModule } from '@angular/forms';
import { MatDialog } from '@angular/material/dialog';
import { firstValueFrom } from 'rxjs';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelButton, ZelCheckbox, ZelStarRating, ZelTextField, ZelTextarea } from '../../../ui-kit';
import {
  PlayerDbLoaderService,
  TagManager,
  type LocalDatabaseSettings,
  type LocalDBPlayer,
  type PlayerRef,
  type PlayerTag,
} from '../../../players';
import { ExternalPlayerDetailsComponent } from './external-player-details.component';
import { LinkPlayerDialogComponent } from './link-player-dialog.component';
import { ZelTagsComponent } from './zel-tags.component';
import { IntermediateTagManager, playerFromForm, playerNameValidator, type PlayerFormValue } from './player-form';

const sameRef = (a: PlayerRef, b: PlayerRef) => a._id === b._id && a.source === b.source;

/** The shared player form of the add, edit and review dialogs. */
@Component({
  selector: 'app-edit-player-form',
  imports: [
    ExternalPlayerDetailsComponent,
    ReactiveFormsModule,
    TranslatePipe,
    ZelButton,
    ZelCheckbox,
    ZelStarRating,
    ZelTagsComponent,
    ZelTextField,
    ZelTextarea,
  ],
  template: `
    <form class="player-form" [formGroup]="form" (ngSubmit)="save()">
      <h3>{{ 'PLAYER_DB-FORM_HEADLINE-BASIC' | translate }}</h3>
      <div class="row">
        <zel-text-field formControlName="firstName" label="Name" data-testid="form-firstName" />
        <zel-text-field formControlName="lastName" label="Surname" data-testid="form-lastName" />
      </div>
      @if (namesLocked()) {
        <p class="hint">{{ 'PLAYER_DB-FORM_HINT-NAME_FROM_FEDERATION' | translate }}</p>
      }
      <div class="row">
        <zel-text-field formControlName="nickName" label="Nickname" data-testid="form-nickName" />
        @if (showChineseName()) {
          <zel-text-field formControlName="chineseName" label="Chinese Name" data-testid="form-chineseName" />
        }
      </div>
      @if (settings().usePlayerRating) {
        <h3>{{ 'PLAYER_DB-FORM_HEADLINE-RATING' | translate }}</h3>
        <zel-star-rating formControlName="rating" size="large" data-testid="form-rating" />
      }
      @if (settings().useMemberStatus) {
        <h3>{{ 'PLAYER_DB-FORM_HEADLINE-MEMBERSHIP' | translate }}</h3>
        <div class="row">
          <zel-checkbox formControlName="member" label="Member" data-testid="form-member" />
          @if (settings().useMemberId) {
            <zel-text-field formControlName="memberId" label="ID" data-testid="form-memberId" />
          }
        </div>
      }
      <h3>{{ 'PLAYER_DB-FORM_HEADLINE-TAGS' | translate }}</h3>
      @if (tagCopy(); as copy) {
        <zel-tags [tagManager]="copy" [(selectedTags)]="selectedTags" />
      }
      <h3>{{ 'PLAYER_DB-FORM_HEADLINE-COMMENT' | translate }}</h3>
      <zel-textarea formControlName="comment" label="Comment" data-testid="form-comment" />
      @if (player() && settings().useExternalDatabase) {
        <h3>{{ 'PLAYER_DB-SETUP_FORM_HEADLINE_DATABASE_LINK' | translate }}</h3>
        @for (ref of links(); track ref.source + '/' + ref._id) {
          <app-external-player-details
            [attr.data-link]="ref.source + '/' + ref._id"
            [playerRef]="ref"
            [headline]="'PLAYER_DB-FORM_HEADLINE_REF-' + ref.source"
            [showUnlinkButton]="true"
            (unlinkClicked)="unlinkPlayer(ref)"
          />
        } @empty {
          <zel-button
            icon="link"
            data-testid="link-player"
            [label]="'PLAYER_DB-BTN-LINK_PLAYER' | translate"
            (click)="selectExternalPlayer()"
          />
        }
      }
    </form>
  `,
  styles: `
    .player-form {
      display: flex;
      flex-direction: column;
      gap: 8px;
    }
    .player-form h3 {
      margin: 12px 0 0;
      font-size: 14px;
      font-weight: 500;
      color: var(--foreground-fg-muted);
    }
    .row {
      display: flex;
      gap: 12px;
    }
    .row > * {
      flex: 1;
    }
    .hint {
      margin: 0;
      font-size: 12px;
      color: var(--foreground-fg-muted);
    }
    .link {
      display: flex;
      align-items: center;
      gap: 8px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EditPlayerFormComponent {
  readonly player = input<LocalDBPlayer | undefined>(undefined);
  readonly settings = input.required<LocalDatabaseSettings>();
  readonly showChineseName = input(false);
  readonly selectedTags = model<PlayerTag[]>([]);
  readonly playerSaved = output<LocalDBPlayer>();

  private readonly registry = inject(TagManager);
  private readonly loader = inject(PlayerDbLoaderService);
  private readonly dialog = inject(MatDialog);

  readonly form = new FormGroup(
    {
      firstName: new FormControl('', { nonNullable: true }),
      lastName: new FormControl('', { nonNullable: true }),
      nickName: new FormControl('', { nonNullable: true }),
      chineseName: new FormControl('', { nonNullable: true }),
      rating: new FormControl(0, { nonNullable: true }),
      member: new FormControl(false, { nonNullable: true }),
      memberId: new FormControl('', { nonNullable: true }),
      comment: new FormControl('', { nonNullable: true }),
    },
    { validators: playerNameValidator },
  );
  readonly links = signal<PlayerRef[]>([]);
  protected readonly tagCopy = signal<IntermediateTagManager | undefined>(undefined);
  protected readonly namesLocked = computed(() => this.settings().useExternalDatabase && this.links().length > 0);

  constructor() {
    effect(() => {
      const player = this.player();
      untracked(() => this.fill(player));
    });
    effect(() => {
      const locked = this.namesLocked();
      untracked(() => {
        for (const control of [this.form.controls.firstName, this.form.controls.lastName]) {
          if (locked) control.disable({ emitEvent: false });
          else control.enable({ emitEvent: false });
        }
        this.form.updateValueAndValidity();
      });
    });
  }

  /** Emits the edited player; nothing happens without a player or while the form is invalid. */
  save(): void {
    const player = this.player();
    if (!player || this.form.invalid) return;
    const saved = playerFromForm(player, this.form.getRawValue() as PlayerFormValue, this.selectedTags(), this.links());
    this.tagCopy()?.commit();
    this.playerSaved.emit(saved);
  }

  reset(): void {
    this.form.reset();
    this.tagCopy()?.reset();
    this.selectedTags.set([...(this.player()?.tags ?? [])]);
  }

  /** Adds a link (once) and takes the names from the federation record when it is loaded. */
  async linkPlayer(ref: PlayerRef): Promise<void> {
    if (!this.links().some((r) => sameRef(r, ref))) this.links.set([...this.links(), { ...ref }]);
    const record = await this.loader.getExternalPlayer(ref._id, ref.source);
    if (record) this.form.patchValue({ firstName: record.firstName ?? '', lastName: record.lastName ?? '' });
  }

  /** Opens the link dialog and links the chosen record. */
  async selectExternalPlayer(): Promise<void> {
    const ref = await firstValueFrom(
      this.dialog
        .open<LinkPlayerDialogComponent, void, PlayerRef>(LinkPlayerDialogComponent, {
          width: '824px',
          height: '500px',
          maxWidth: '95vw',
        })
        .afterClosed(),
    );
    if (ref) await this.linkPlayer(ref);
  }

  unlinkPlayer(ref: PlayerRef): void {
    this.links.set(this.links().filter((r) => !sameRef(r, ref)));
  }

  private fill(player: LocalDBPlayer | undefined): void {
    this.form.reset({
      firstName: player?.firstName ?? '',
      lastName: player?.lastName ?? '',
      nickName: player?.nickName ?? '',
      chineseName: player?.chineseName ?? '',
      rating: player?.rating ?? 0,
      member: player?.member ?? false,
      memberId: player?.memberId ?? '',
      comment: player?.comment ?? '',
    });
    this.selectedTags.set([...(player?.tags ?? [])]);
    this.links.set((player?.refs ?? []).map((r) => ({ ...r })));
    this.tagCopy.set(player ? new IntermediateTagManager(this.registry, player.tags ?? []) : undefined);
  }
}
