import { CdkDrag, CdkDragDrop, CdkDropList } from '@angular/cdk/drag-drop';
import { ChangeDetectionStrategy, Component, computed, inject, input, output } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { catchError, of, switchMap } from 'rxjs';

import { AppLogger, type Group } from '@zel/engine';

import { TournamentService } from '../../../storage';
import { ZelIconButton } from '../../../ui-kit';
import { DragableEntryListItemComponent } from './dragable-entry-list-item.component';
import type { DropListData } from './edit-groups-model';

/** A group of the group page: its name, entry count, delete button and entries as a drop list. */
@Component({
  selector: 'app-group',
  imports: [CdkDrag, CdkDropList, DragableEntryListItemComponent, ZelIconButton],
  host: { class: 'app-group', '[attr.data-group-id]': 'groupId()' },
  template: `
    <div class="group-header">
      <span class="name" data-testid="group-name">
        @if (group()?.name) {
          {{ group()!.name }}
        } @else {
          Group {{ (group()?.order ?? 0) + 1 }}
        }
      </span>
      <span class="count" data-testid="group-count">{{ entries().length }}</span>
      <zel-icon-button
        icon="delete"
        size="small"
        label="COMMON-BTN-REMOVE"
        data-testid="group-remove"
        (click)="removeGroup()"
      />
    </div>
    <div class="entries" cdkDropList [cdkDropListData]="data()" (cdkDropListDropped)="dropped.emit($event)">
      @for (entryId of entries(); track entryId) {
        <app-dragable-entry-list-item cdkDrag [entryId]="entryId" [seedNumber]="seedNumbers()[entryId]" />
      }
    </div>
  `,
  styles: `
    :host {
      display: block;
      border: 1px solid var(--foreground-fg-lines, #ddd);
      border-radius: 8px;
      padding: 8px;
    }
    .group-header {
      display: flex;
      align-items: center;
      gap: 8px;
      font-weight: 600;
    }
    .name {
      flex: 1;
    }
    .entries {
      min-height: 40px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class GroupComponent {
  readonly tournamentId = input<string>('');
  readonly disciplineId = input.required<string>();
  readonly stageId = input.required<string>();
  readonly groupId = input.required<string>();
  readonly seedNumbers = input<Record<string, number>>({});
  readonly dropped = output<CdkDragDrop<DropListData>>();

  private readonly logger = AppLogger.get('GroupComponent');
  private readonly tournament = inject(TournamentService);

  protected readonly group = toSignal(
    toObservable(this.groupId).pipe(
      switchMap((id) => this.tournament.streams.groupById(id)),
      catchError(() => of(null)),
    ),
    { initialValue: null as Group | null },
  );
  readonly entries = toSignal(
    toObservable(this.groupId).pipe(
      switchMap((id) => this.tournament.streams.entriesByGroupId(id)),
      catchError(() => of([] as string[])),
    ),
    { initialValue: [] as string[] },
  );
  protected readonly data = computed<DropListData>(() => ({ source: this.groupId(), list: this.entries() }));

  protected async removeGroup(): Promise<void> {
    try {
      await this.tournament.manager.removeGroup(this.groupId());
    } catch (error) {
      this.logger.error('removeGroup failed', error);
    }
  }
}
