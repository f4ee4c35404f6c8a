// The row renderers of the result list, one per item renderer.
import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelBucketBadge, ZelIcon } from '../../ui-kit';
import type { SearchPlayer } from '../data';
import type { BucketItemData, CommandItemData, DisciplineItemData } from './search-items';
import type { SearchItem } from './search-types';

@Component({
  selector: 'app-db-player-option',
  template: `
    <span class="search-option-name">{{ name() }}</span>
    @if (selection().data.nickName; as nick) {
      <span class="search-option-separator"></span>
      <span class="search-option-extra">{{ nick }}</span>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DbPlayerOptionComponent {
  readonly selection = input.required<SearchItem<SearchPlayer>>();
  protected readonly name = computed(() => {
    const p = this.selection().data;
    return `${p.firstName ?? ''} ${p.lastName ?? ''}`.trim();
  });
}

@Component({
  selector: 'app-player-name-option',
  imports: [ZelIcon],
  template: `
    <span class="search-option-name">{{ name() }}</span>
    @if (selection().showDbIcon) {
      <zel-icon class="search-option-icon muted" icon="link_off" />
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PlayerNameOptionComponent {
  readonly selection = input.required<SearchItem<SearchPlayer>>();
  protected readonly name = computed(() => {
    const p = this.selection().data;
    return `${p.firstName ?? ''} ${p.lastName ?? ''}`.trim();
  });
}

@Component({
  selector: 'app-command-option',
  imports: [ZelIcon],
  host: { '[class]': 'selection().data.classes' },
  template: `<zel-icon class="search-option-icon" [icon]="selection().data.icon" /><span>{{
      selection().data.label
    }}</span>`,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CommandOptionComponent {
  readonly selection = input.required<SearchItem<CommandItemData>>();
}

@Component({
  selector: 'app-discipline-option',
  imports: [ZelIcon],
  host: { '[class.disabled]': 'selection().disabled' },
  template: `
    @if (selection().data.selected) {
      <zel-icon class="search-option-icon" icon="check" />
    } @else if (selection().incomplete) {
      <zel-icon class="search-option-icon warn" icon="warning" />
    }
    <span>[{{ selection().data.shortName }}] {{ selection().data.label || selection().data.name }}</span>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DisciplineOptionComponent {
  readonly selection = input.required<SearchItem<DisciplineItemData>>();
}

@Component({
  selector: 'app-pre-registration-entry-option',
  template: `{{ selection().searchText }}`,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PreRegistrationEntryOptionComponent {
  readonly selection = input.required<SearchItem>();
}

@Component({
  selector: 'app-pre-registration-no-partner-option',
  imports: [TranslatePipe],
  template: `
    <span class="search-option-name">{{ 'COMMON-NO_PARTNER' | translate }}</span>
    <span class="search-option-separator"></span>
    <span class="search-option-extra">{{ 'CHECK_IN-SEARCH_RESULT_NO_PARTNER' | translate }}</span>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PreRegistrationNoPartnerOptionComponent {
  readonly selection = input.required<SearchItem>();
}

@Component({
  selector: 'app-bucket-option',
  imports: [ZelBucketBadge],
  template: `
    @if (selection().data.bucketId) {
      <zel-bucket-badge [color]="selection().data.bucket.color" [code]="selection().data.bucket.code" />
    } @else {
      <span class="search-option-empty-bucket"></span>
    }
    <span>{{ selection().searchText }}</span>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class BucketOptionComponent {
  readonly selection = input.required<SearchItem<BucketItemData>>();
}
