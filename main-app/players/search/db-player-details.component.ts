// The details pane of the selected player in the search field: the local
// player's rating, membership and tags, and the linked federation record.
import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelInfoBox, ZelStarRating } from '../../ui-kit';
import { DBPlayer, LocalDBPlayer, PlayerDbLoaderService, UserSettingsService, type SearchPlayer } from '../data';
import { DbPlayerTagsComponent } from './db-player-tags.component';
import type { SearchItem } from './search-types';

/** The records behind a selected player. */
export interface PlayerDetails {
  /** The selection's own record, else the selection. */
  shown: LocalDBPlayer | DBPlayer | SearchPlayer;
  local?: LocalDBPlayer;
  federation?: DBPlayer;
  /** The local player links to a loaded database that does not hold the record. */
  missing: boolean;
}

type DetailsLoader = Pick<PlayerDbLoaderService, 'getPlayer' | 'getLocalPlayerByRefs' | 'loadedExternalDatabases'>;

/** Looks up the local player and the federation record of a selected player. */
export function resolvePlayerDetails(selection: SearchPlayer, loader: DetailsLoader): PlayerDetails {
  const record = selection.source ? loader.getPlayer(selection.source, selection._id) : undefined;
  let local: LocalDBPlayer | undefined;
  let federation: DBPlayer | undefined;
  let missing = false;
  if (record && LocalDBPlayer.isLocalDBPlayer(record)) {
    local = record;
    const ref = record.refs?.[0];
    if (ref) {
      const linked = loader.getPlayer(ref.source, ref._id);
      if (linked && DBPlayer.isExternalDBPlayer(linked)) federation = linked;
    }
    const loaded = loader.loadedExternalDatabases();
    missing = (record.refs ?? []).some((r) => loaded.includes(r.source) && !loader.getPlayer(r.source, r._id));
  } else if (record && DBPlayer.isExternalDBPlayer(record)) {
    federation = record;
    local = loader.getLocalPlayerByRefs([{ _id: record._id, source: record.source }]);
  }
  return { shown: record ?? selection, local, federation, missing };
}

@Component({
  selector: 'app-db-player-details',
  imports: [DbPlayerTagsComponent, TranslatePipe, ZelInfoBox, ZelStarRating],
  host: { class: 'app-db-player-details' },
  template: `
    @let d = details();
    @if (showExistingPlayerWarning() && d.local) {
      <zel-info-box type="warn" message="PLAYER_DB-WARNING-EXISTING_PLAYER" data-testid="existing-player-warning" />
    }
    <div class="details-name" data-testid="details-name">{{ name() }}</div>
    @if (d.local && settings(); as s) {
      @if (s.usePlayerRating) {
        <zel-star-rating class="details-rating" [rating]="d.local.rating ?? 0" [readonly]="true" size="small" />
      }
      @if (s.useMemberStatus && d.local.member) {
        <span class="details-member">{{ 'PLAYER_DB-TAG-MEMBER' | translate }}</span>
      }
      <div class="details-tags">
        @for (tag of d.local.tags ?? []; track tag._id) {
          <span class="details-tag" [class]="'bg-modi-' + tag.color">{{ tag.name }}</span>
        }
      </div>
    }
    @if (d.missing) {
      <zel-info-box type="warn" message="PLAYER_DB-EXTERNAL_PLAYER_DETAILS_INFO-PLAYER_NOT_FOUND" />
    } @else if (d.federation; as f) {
      <app-db-player-tags [extPlayer]="f" />
      <dl class="details-fields">
        <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-NATIONAL_ID' | translate }}</dt>
        <dd>{{ f.nationalId || f._id }}</dd>
        @if (f.internationalId) {
          <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-INTERNATIONAL_ID' | translate }}</dt>
          <dd>{{ f.internationalId }}</dd>
        }
        @for (m of f.clubMemberships ?? []; track $index) {
          @if (m.club) {
            <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-CLUB' | translate }}</dt>
            <dd>{{ m.club }}</dd>
          }
          @if (m.association) {
            <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-CLUB_ASSOCIATION' | translate }}</dt>
            <dd>{{ m.association }}</dd>
          }
          @if (m.clubCity) {
            <dt>{{ 'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-CLUB_CITY' | translate }}</dt>
            <dd>{{ m.clubCity }}</dd>
          }
        }
      </dl>
    }
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      gap: 8px;
      padding: 12px 16px;
    }
    .details-name {
      font-size: 16px;
      font-weight: 500;
    }
    .details-tags {
      display: flex;
      flex-wrap: wrap;
      gap: 4px;
    }
    .details-tag,
    .details-member {
      padding: 0 8px;
      border-radius: 10px;
      font-size: 12px;
      color: #fff;
    }
    .details-member {
      background: var(--accent-primary-dark);
      align-self: flex-start;
    }
    .details-fields {
      display: grid;
      grid-template-columns: auto 1fr;
      gap: 2px 8px;
      margin: 0;
      font-size: 13px;
    }
    .details-fields dt {
      color: var(--foreground-fg-muted);
    }
    .details-fields dd {
      margin: 0;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DbPlayerDetailsComponent {
  readonly selection = input.required<SearchItem<SearchPlayer>>();
  readonly showExistingPlayerWarning = input(false);

  private readonly loader = inject(PlayerDbLoaderService);
  private readonly settingsService = inject(UserSettingsService);
  private readonly allPlayers = toSignal(this.loader.allPlayers, { initialValue: [] });

  protected readonly settings = computed(() => this.settingsService.localPlayerDBSettings());
  protected readonly details = computed(() => {
    this.allPlayers();
    return resolvePlayerDetails(this.selection().data, this.loader);
  });
  protected readonly name = computed(() => {
    const shown = this.details().shown as Partial<LocalDBPlayer>;
    const full = `${shown.firstName ?? ''} ${shown.lastName ?? ''}`.trim();
    return full || LocalDBPlayer.getDisplayName(shown);
  });
}
