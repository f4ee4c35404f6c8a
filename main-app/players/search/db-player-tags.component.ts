// The source tag of a player (its database, with the licence where the
// database has one) and its category marks.
import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIcon } from '../../ui-kit';
import type { DBPlayer, LocalDBPlayer } from '../data';

const SOURCE_LABELS: Record<string, string> = {
  local: 'Local',
  'playerdb-table_soccer-ravk': 'RAVK',
  'playerdb-table_soccer-velkor': 'VELKOR',
  'playerdb-table_soccer-drumet': 'DRUMET',
  'playerdb-table_soccer-sanquo': 'SANQUO',
  'playerdb-table_soccer-ferlix': 'FERLIX',
  'playerdb-petanque-gastrel': 'GASTREL',
  'playerdb-petanque-mirandol': 'Mirandol',
};

/** The database whose tag also shows the record's licence. */
const LICENSED_SOURCE = 'playerdb-table_soccer-ravk';

const CATEGORY_SYMBOLS: Record<string, string> = { men: 'male', women: 'female', 'non-binary': 'transgender' };

export interface CategoryMark {
  id: string;
  /** A symbol for the gender categories, else none (the short text is shown). */
  symbol?: string;
  shortKey: string;
  tooltipKey: string;
}

/** How a category is drawn: a symbol for men, women and non-binary, else a short text; always a tooltip. */
export function categoryMark(id: string): CategoryMark {
  return {
    id,
    symbol: CATEGORY_SYMBOLS[id],
    shortKey: `PLAYER_DB-PLAYER_CATEGORY_SHORT-${id}`,
    tooltipKey: `PLAYER_DB-PLAYER_CATEGORY-${id}`,
  };
}

export interface SourceTag {
  label: string;
  license?: string;
}

/** The tag of a player's database; none for an unknown database. */
export function sourceTag(player: Pick<DBPlayer, 'source' | 'nationalLicence'>): SourceTag | undefined {
  const label = SOURCE_LABELS[player.source];
  if (!label) return undefined;
  if (player.source === LICENSED_SOURCE && player.nationalLicence) {
    return { label: `${label} - ${player.nationalLicence}`, license: player.nationalLicence };
  }
  return { label };
}

@Component({
  selector: 'app-category-marks',
  imports: [TranslatePipe, ZelIcon],
  host: { class: 'app-category-marks' },
  template: `
    @for (mark of marks(); track mark.id) {
      <span class="category-mark" [title]="mark.tooltipKey | translate" [attr.data-category]="mark.id">
        @if (mark.symbol) {
          <zel-icon [icon]="mark.symbol" />
        } @else {
          {{ mark.shortKey | translate }}
        }
      </span>
    }
  `,
  styles: `
    :host {
      display: inline-flex;
      gap: 4px;
    }
    .category-mark {
      display: inline-flex;
      align-items: center;
      padding: 0 6px;
      border-radius: 10px;
      font-size: 12px;
      background: var(--background-bg-on-cards);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CategoryMarksComponent {
  readonly categories = input<readonly string[] | undefined>([]);
  protected readonly marks = computed(() => (this.categories() ?? []).map(categoryMark));
}

@Component({
  selector: 'app-db-player-tags',
  imports: [CategoryMarksComponent, TranslatePipe],
  host: { class: 'app-db-player-tags' },
  template: `
    @if (tag(); as t) {
      <span
        class="db-source-tag"
        data-testid="db-source-tag"
        [title]="t.license ? ('PLAYER_DB-PLAYER_LICENSE' | translate: { license: t.license }) : ''"
        >{{ t.label }}</span
      >
    }
    <app-category-marks [categories]="extPlayer().categories" />
  `,
  styles: `
    :host {
      display: inline-flex;
      flex-wrap: wrap;
      align-items: center;
      gap: 4px;
    }
    .db-source-tag {
      padding: 0 8px;
      border-radius: 10px;
      font-size: 12px;
      color: var(--foreground-fg-emphasis);
      background: var(--accent-primary-dark);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DbPlayerTagsComponent {
  readonly extPlayer = input.required<DBPlayer | LocalDBPlayer>();
  protected readonly tag = computed(() => sourceTag(this.extPlayer() as DBPlayer));
}
