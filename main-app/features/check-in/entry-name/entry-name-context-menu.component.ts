import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import type { Discipline, EntryRelation, Match } from '@zel/engine';
import { AppLogger } from '@zel/engine';
import { TournamentServiceBase } from '../../../storage';
import {
  ContextMenuService,
  ZEL_CONTEXT_MENU_DATA,
  ZelColorCircle,
  ZelIcon,
  ZelIconButton,
  ZelLinkButton,
} from '../../../ui-kit';
import { ColorSelectorComponent } from './color-selector.component';
import { EntryDialogs } from './entry-dialogs.service';
import { ENTRY_NAME_SEPARATOR, EntryNameService, type NamedEntry } from '../../../players';
import type { LiveTournament } from './live-tournament';

/** What the entry menu is opened with. */
export interface EntryNameMenuData {
  entry: NamedEntry;
  match?: Match;
  /** The first discipline the names stand in, when known. */
  discipline?: Discipline | null;
  /** Every discipline the names stand in (handed to the edit dialog). */
  disciplineIds?: string[];
  numReannouncements?: number;
  entryFeeEnabled: boolean;
  deactivated: boolean;
  assignments: EntryRelation[];
  /** The names stand in the check-in or the pre-registration list. */
  checkIn: boolean;
  preRegistration?: boolean;
}

type MenuAction =
  | 'fees'
  | 'clearReannounce'
  | 'reannounce'
  | 'pauseSendBack'
  | 'pause'
  | 'unpause'
  | 'unmark'
  | 'mark'
  | 'edit'
  | 'reactivate'
  | 'remove';

export interface EntryMenuItem {
  action: MenuAction;
  label: string;
  icon: string;
}

/** The menu items of an entry in their order, each only under its condition. */
export function entryMenuItems(data: EntryNameMenuData, entry: NamedEntry): EntryMenuItem[] {
  const items: EntryMenuItem[] = [];
  const add = (action: MenuAction, label: string, icon: string) => items.push({ action, label, icon });
  const state = data.match?.state;
  const paused = !!entry.data.paused;
  if (data.entryFeeEnabled) add('fees', 'TOURNAMENT-ENTRY_MENU-VIEW_PAYMENTS', 'payments');
  if (state === 'running' && (data.numReannouncements ?? 0) > 0)
    add('clearReannounce', 'TOURNAMENT-ENTRY_MENU-CLEAR_REANNOUNCE', 'cancel_presentation');
  if (state === 'running') add('reannounce', 'TOURNAMENT-ENTRY_MENU-REANNOUNCE', 'campaign');
  if (!paused && !data.deactivated && !data.checkIn) {
    if (state === 'running' || state === 'planned')
      add('pauseSendBack', 'TOURNAMENT-ENTRY_MENU-PAUSE_AND_SET_BACK', 'pause_circle');
    else add('pause', 'TOURNAMENT-ENTRY_MENU-PAUSE', 'pause_circle');
  }
  if (paused) add('unpause', 'TOURNAMENT-ENTRY_MENU-UNPAUSE', 'pause_circle');
  if (entry.data.color) add('unmark', 'TOURNAMENT-ENTRY_MENU-UNMARK', 'star_border');
  else add('mark', 'TOURNAMENT-ENTRY_MENU-MARK', 'star_border');
  if (data.discipline)
    add(
      'edit',
      entry.data.type === 'team' ? 'TOURNAMENT-ENTRY_MENU-EDIT_PLAYERS' : 'TOURNAMENT-ENTRY_MENU-EDIT_PLAYER',
      'edit',
    );
  if (data.deactivated) add('reactivate', 'TOURNAMENT-ENTRY_MENU-REACTIVATE', 'play_circle');
  else add('remove', 'TOURNAMENT-ENTRY_MENU-DEACTIVATE', 'delete');
  return items;
}

/** The context menu of one entry: pause, reannounce, mark, edit, pay for or remove it. */
@Component({
  selector: 'app-entry-name-context-menu',
  imports: [TranslatePipe, ZelIcon, ZelIconButton, ZelLinkButton, ZelColorCircle, ColorSelectorComponent],
  host: { class: 'app-entry-name-context-menu' },
  template: `
    <div class="zel-menu entry-menu" data-testid="entry-menu">
      <div class="entry-menu-header">
        <span class="entry-menu-title" data-testid="entry-menu-title">{{ title() }}</span>
        <zel-icon-button
          icon="close"
          size="small"
          label="COMMON-BTN-CLOSE"
          data-testid="entry-menu-close"
          (click)="close()"
        />
      </div>
      @for (item of items(); track item.action) {
        <div class="entry-menu-row">
          <button
            zelLinkButton
            [hoverEffect]="true"
            class="entry-menu-item"
            [attr.data-action]="item.action"
            (click)="run(item.action)"
          >
            <zel-icon [icon]="item.icon" /> {{ item.label | translate }}
          </button>
          @if (item.action === 'unmark') {
            <button
              type="button"
              zelColorCircle
              class="current-color"
              data-testid="current-color"
              [color]="entry().data.color ?? ''"
              (click)="toggleSelector($event)"
            ></button>
          }
        </div>
      }
      @if (selectorOpen()) {
        <app-color-selector
          [showMarkOptions]="true"
          [initialPublic]="!!entry().data.colorPublic"
          [initialGlow]="!!entry().data.colorGlow"
          (colorSelected)="chooseColor($event)"
          (isPublicChange)="changePublic($event)"
          (glowChange)="changeGlow($event)"
        />
      }
    </div>
  `,
  styles: `
    .entry-menu {
      min-width: 220px;
      padding: 4px 0;
    }
    .entry-menu-header {
      display: flex;
      align-items: center;
      justify-content: space-between;
      gap: 8px;
      padding: 4px 4px 4px 12px;
      font-weight: 500;
    }
    .entry-menu-row {
      display: flex;
      align-items: center;
    }
    .entry-menu-item {
      flex: 1;
      display: flex;
      align-items: center;
      gap: 8px;
      padding: 6px 12px;
    }
    .current-color {
      width: 18px;
      height: 18px;
      margin-right: 12px;
      border: none;
      border-radius: 50%;
      cursor: pointer;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EntryNameContextMenuComponent {
  private readonly logger = AppLogger.get('EntryNameComponent');
  protected readonly data = inject<EntryNameMenuData>(ZEL_CONTEXT_MENU_DATA);
  private readonly tournament = inject(TournamentServiceBase) as LiveTournament;
  private readonly menu = inject(ContextMenuService);
  private readonly dialogs = inject(EntryDialogs);
  private readonly live = inject(EntryNameService).getEntriesSignalsFromIds(this.data.entry.data._id);

  /** The entry as it is now, while the menu stays open. */
  readonly entry = computed(() => this.live.entries()[0] ?? this.data.entry);
  readonly title = computed(() => this.entry().names.join(ENTRY_NAME_SEPARATOR));
  readonly items = computed(() => entryMenuItems(this.data, this.entry()));
  readonly selectorOpen = signal(false);
  private markPublic = !!this.data.entry.data.colorPublic;
  private markGlow = !!this.data.entry.data.colorGlow;

  close(): void {
    this.menu.close();
  }

  protected toggleSelector(event: Event): void {
    event.stopPropagation();
    this.selectorOpen.update((open) => !open);
  }

  async run(action: MenuAction): Promise<void> {
    if (action === 'mark') {
      this.selectorOpen.update((open) => !open);
      return;
    }
    const entry = this.entry();
    const id = entry.data._id;
    const match = this.data.match;
    const manager = this.tournament.manager;
    this.close();
    try {
      switch (action) {
        case 'fees':
          this.dialogs.openEntryFees([id]);
          return;
        case 'edit':
          this.dialogs.openEditEntry({
            entryId: id,
            disciplineIds: this.data.disciplineIds ?? (this.data.discipline ? [this.data.discipline._id] : []),
            preRegistration: !!this.data.preRegistration,
          });
          return;
        case 'remove':
          this.dialogs.openRemoveEntry(entry);
          return;
        case 'clearReannounce':
          if (match) await manager.clearReannouncements(id, match._id);
          return;
        case 'reannounce':
          if (match) await manager.reannounce(id, match._id);
          return;
        case 'pauseSendBack':
          await manager.pauseEntry(id, true);
          return;
        case 'pause':
          await manager.pauseEntry(id);
          return;
        case 'unpause':
          await manager.unpauseEntry(id);
          return;
        case 'unmark':
          await manager.markParticipant(id);
          return;
        case 'reactivate':
          await manager.reactivateEntry(id, [
            ...new Set(this.data.assignments.map((relation) => relation.disciplineId)),
          ]);
          return;
      }
    } catch (error) {
      this.logger.error(`Entry action ${action} failed:`, error);
    }
  }

  async chooseColor(color: string): Promise<void> {
    await this.mark(color);
  }

  async changePublic(isPublic: boolean): Promise<void> {
    this.markPublic = isPublic;
    const color = this.entry().data.color;
    if (color) await this.mark(color);
  }

  async changeGlow(glow: boolean): Promise<void> {
    this.markGlow = glow;
    const color = this.entry().data.color;
    if (color) await this.mark(color);
  }

  private async mark(color: string): Promise<void> {
    try {
      await this.tournament.manager.markParticipant(this.entry().data._id, color, this.markPublic, this.markGlow);
    } catch (error) {
      this.logger.error('Marking the entry failed:', error);
    }
  }
}
