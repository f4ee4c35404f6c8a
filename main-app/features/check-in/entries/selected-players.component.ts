// The cards of the players chosen so far in the entry flow, and the card of one of them with
// what the player databases know about the player.
import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { TranslatePipe } from '@ngx-translate/core';

import { NO_PARTNER_ENTRY_ID } from '@zel/engine';

import { ZelStarRating } from '../../../ui-kit';
import {
  DBPlayer,
  LocalDBPlayer,
  PlayerDbLoaderService,
  type SearchPlayer,
  UserSettingsService,
  resolvePlayerDetails,
  sourceTag,
} from '../../../players';

const isPlaceholder = (player: SearchPlayer) =>
  player._id === NO_PARTNER_ENTRY_ID || player.type === 'pre-registration-no-partner';

@Component({
  selector: 'app-selected-checkin-db-player',
  imports: [TranslatePipe, ZelStarRating],
  host: { class: 'app-selected-checkin-db-player' },
  template: `
    @let d = details();
    <div class="player-name" data-testid="selected-name">
      @if (placeholder()) {
        {{ 'COMMON-NO_PARTNER' | translate }}
      } @else {
        {{ name() }}
      }
    </div>
    @if (d.local && settings(); as s) {
      @if (s.usePlayerRating) {
        <zel-star-rating [rating]="d.local.rating ?? 0" [readonly]="true" size="small" />
      }
      <div class="tags">
        @if (d.federation && federationTagOf(d.federation); as t) {
          <span
            class="tag federation"
            data-testid="federation-tag"
            [title]="t.license ? ('PLAYER_DB-PLAYER_LICENSE' | translate: { license: t.license }) : ''"
            >{{ t.label }}</span
          >
        }
        @if (s.useMemberStatus && d.local.member) {
          <span class="tag member" data-testid="member-tag">{{ 'PLAYER_DB-TAG-MEMBER' | translate }}</span>
        }
        @for (tag of d.local.tags ?? []; track tag._id) {
          <span class="tag" [class]="'tag bg-modi-' + tag.color">{{ tag.name }}</span>
        }
      </div>
    } @else {
      @if (!placeholder()) {
        <div class="not-local" data-testid="not-in-local-db">{{ 'PLAYER_DB-NOT_IN_LOCAL_DB' | translate }}</div>
      }
      @if (d.federation && federationTagOf(d.federation); as t) {
        <div class="tags">
          <span
            class="tag federation"
            data-testid="federation-tag"
            [title]="t.license ? ('PLAYER_DB-PLAYER_LICENSE' | translate: { license: t.license }) : ''"
            >{{ t.label }}</span
          >
        </div>
      }
    }
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      gap: 4px;
      padding: 8px 12px;
      border-radius: 8px;
      background: var(--background-bg-cards);
      min-width: 0;
    }
    .player-name {
      font-size: 16px;
      font-weight: 500;
    }
    .tags {
      display: flex;
      flex-wrap: wrap;
      gap: 4px;
    }
    .tag {
      padding: 0 8px;
      border-radius: 10px;
      font-size: 12px;
      color: #fff;
    }
    .federation,
    .member {
      background: var(--accent-primary-dark);
    }
    .not-local {
      font-size: 12px;
      color: var(--foreground-fg-muted);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SelectedCheckinDbPlayerComponent {
  private readonly loader = inject(PlayerDbLoaderService);
  private readonly settingsService = inject(UserSettingsService);
  private readonly allPlayers = toSignal(this.loader.allPlayers, { initialValue: [] });

  readonly selection = input.required<SearchPlayer>();

  protected readonly placeholder = computed(() => isPlaceholder(this.selection()));
  protected readonly settings = computed(() => this.settingsService.localPlayerDBSettings());
  protected readonly details = computed(() => {
    this.allPlayers();
    return resolvePlayerDetails(this.selection(), this.loader);
  });
  protected readonly name = computed(() => {
    const shown = this.details().shown as Partial<LocalDBPlayer>;
    return `${shown.firstName ?? ''} ${shown.lastName ?? ''}`.trim();
  });

  /** The federation tag by the player's database, with the licence where that database has one. */
  protected federationTagOf(player: DBPlayer) {
    return sourceTag(player);
  }
}

@Component({
  selector: 'app-selected-checkin-players',
  imports: [SelectedCheckinDbPlayerComponent, TranslatePipe],
  host: { class: 'app-selected-checkin-players' },
  template: `
    @for (player of players(); track player._id + '-' + $index) {
      <app-selected-checkin-db-player class="card" [style.flex-basis.%]="cardWidth()" [selection]="player" />
    }
    @if (players().length < playersPerTeam()) {
      <div class="card slot" data-testid="player-slot" [style.flex-basis.%]="cardWidth()">
        {{ 'CHECK_IN-PLAYERS_PLACEHOLDER' | translate: { player: players().length + 1 } }}
      </div>
    }
  `,
  styles: `
    :host {
      display: flex;
      gap: 8px;
    }
    .card {
      flex-grow: 0;
      flex-shrink: 1;
      box-sizing: border-box;
    }
    .slot {
      display: flex;
      align-items: center;
      justify-content: center;
      min-height: 56px;
      border: 2px dashed var(--foreground-fg-lines-darker);
      border-radius: 8px;
      color: var(--foreground-fg-muted);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SelectedCheckinPlayersComponent {
  readonly players = input<readonly SearchPlayer[]>([]);
  readonly playersPerTeam = input(1);

  /** Equal cards for a full team. */
  protected readonly cardWidth = computed(() => 100 / Math.max(1, this.playersPerTeam()));
}
