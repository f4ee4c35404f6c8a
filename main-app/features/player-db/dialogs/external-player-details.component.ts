import { ChangeDetectionStrategy, Component, computed, inject, input, output } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { TranslatePipe } from '@ngx-translate/core';

import {
  CategoryMarksComponent,
  PlayerDbLoaderService,
  UserSettingsService,
  type DBPlayer,
  type PlayerRef,
} from '../../../players';
import { ZelButton, ZelInfoBox } from '../../../ui-kit';

export type ExternalRecordState = 'found' | 'missing' | 'loading' | 'unavailable';

/** Found or missing while the record's database is loaded; loading while it is only available. */
export function externalRecordState(
  ref: PlayerRef,
  loaded: readonly string[],
  available: readonly string[],
  record: unknown,
): ExternalRecordState {
  if (loaded.includes(ref.source)) return record ? 'found' : 'missing';
  return available.includes(ref.source) ? 'loading' : 'unavailable';
}

/** The federation record a local player links to. */
@Component({
  selector: 'app-external-player-details',
  imports: [CategoryMarksComponent, TranslatePipe, ZelButton, ZelInfoBox],
  template: `
    @if (headline(); as h) {
      <h4 class="headline">{{ h | translate }}</h4>
    }
    @switch (state()) {
      @case ('found') {
        @if (record(); as r) {
          <dl class="fields">
            @if (r.firstName || r.lastName) {
              <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-NAME' | translate }}</dt>
              <dd>{{ r.firstName }} {{ r.lastName }}</dd>
            }
            @if (r.birthYear) {
              <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-BIRTHYEAR' | translate }}</dt>
              <dd>{{ r.birthYear }}</dd>
            }
            @if (r.categories?.length) {
              <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-CATEGORY' | translate }}</dt>
              <dd><app-category-marks [categories]="r.categories" /></dd>
            }
            @if (r.nationalLicence) {
              <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-LICENSE' | translate }}</dt>
              <dd>{{ r.nationalLicence }}</dd>
            }
            <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-NATIONAL_ID' | translate }}</dt>
            <dd>{{ r.nationalId || r._id }}</dd>
            @if (r.internationalId) {
              <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-INTERNATIONAL_ID' | translate }}</dt>
              <dd>{{ r.internationalId }}</dd>
            }
            @for (m of r.clubMemberships ?? []; track $index) {
              @if (m.clubCity) {
                <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-CLUB_CITY' | translate }}</dt>
                <dd>{{ m.clubCity }}</dd>
              }
              @if (m.association) {
                <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-CLUB_ASSOCIATION' | translate }}</dt>
                <dd>{{ m.association }}</dd>
              }
              @if (m.club) {
                <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-CLUB' | translate }}</dt>
                <dd>{{ m.club }}</dd>
              }
            }
          </dl>
        }
      }
      @case ('missing') {
        <zel-info-box type="warn" message="PLAYER_DB-EXTERNAL_PLAYER_DETAILS_INFO-PLAYER_NOT_FOUND" />
        <dl class="fields">
          <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-NATIONAL_ID' | translate }}</dt>
          <dd>{{ playerRef()._id }}</dd>
        </dl>
      }
      @case ('unavailable') {
        <zel-info-box message="PLAYER_DB-EXTERNAL_PLAYER_DETAILS_INFO-DATABASE_NOT_AVAILABLE" />
      }
    }
    @if (showUnlinkButton()) {
      <zel-button icon="link_off" [label]="'PLAYER_DB-BTN-UNLINK_PLAYER' | translate" (click)="unlinkClicked.emit()" />
    }
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      gap: 8px;
    }
    .headline {
      margin: 0;
    }
    .fields {
      display: grid;
      grid-template-columns: auto 1fr;
      gap: 2px 12px;
      margin: 0;
    }
    .fields dt {
      color: var(--foreground-fg-muted);
    }
    .fields dd {
      margin: 0;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ExternalPlayerDetailsComponent {
  readonly playerRef = input.required<PlayerRef>();
  readonly headline = input<string | undefined>(undefined);
  readonly showUnlinkButton = input(false);
  readonly unlinkClicked = output<void>();

  private readonly loader = inject(PlayerDbLoaderService);
  private readonly settings = inject(UserSettingsService);
  private readonly allPlayers = toSignal(this.loader.allPlayers, { initialValue: [] });

  protected readonly record = computed(() => {
    this.allPlayers();
    const ref = this.playerRef();
    return this.loader.getPlayer(ref.source, ref._id) as DBPlayer | undefined;
  });
  protected readonly state = computed(() =>
    externalRecordState(
      this.playerRef(),
      this.loader.loadedExternalDatabases(),
      this.settings.availablePlayerDBs(),
      this.record(),
    ),
  );
}
