// The tournament's debug dialog: five tabs, only the selected one alive.
import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { MatDialogRef } from '@angular/material/dialog';

import { DebugActionsComponent } from './debug-actions.component';
import { DebugDatabaseComponent } from './debug-database.component';
import { DebugStatisticsComponent } from './debug-statistics.component';
import { DebugSwissComponent } from './debug-swiss.component';
import { DebugTransactionsComponent } from './debug-transactions.component';

export const DEBUG_TABS = ['Database', 'Transactions', 'Actions', 'Swiss', 'Statistics'] as const;
export type DebugTab = (typeof DEBUG_TABS)[number];

@Component({
  selector: 'app-tournament-db-dialog',
  imports: [
    DebugActionsComponent,
    DebugDatabaseComponent,
    DebugStatisticsComponent,
    DebugSwissComponent,
    DebugTransactionsComponent,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <header class="debug-head">
      <h2>DEBUG</h2>
      <button type="button" class="close" aria-label="Close" (click)="close()">×</button>
    </header>
    <nav class="tabs" role="tablist">
      @for (tab of tabs; track tab) {
        <button
          type="button"
          role="tab"
          class="tab"
          [class.selected]="tab === selected()"
          [attr.aria-selected]="tab === selected()"
          (click)="selected.set(tab)"
        >
          {{ tab }}
        </button>
      }
    </nav>
    <div class="tab-body">
      @switch (selected()) {
        @case ('Database') {
          <app-debug-tournament-db-dialog />
        }
        @case ('Transactions') {
          <app-tournament-debug-dialog />
        }
        @case ('Actions') {
          <app-debug-actions />
        }
        @case ('Swiss') {
          <app-debug-swiss />
        }
        @case ('Statistics') {
          <app-debug-statistics />
        }
      }
    </div>
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      height: 100%;
      padding: 12px 16px;
      box-sizing: border-box;
    }
    .debug-head {
      display: flex;
      justify-content: space-between;
      align-items: center;
    }
    h2 {
      margin: 0;
      font-size: 18px;
    }
    .close {
      border: 0;
      background: none;
      font-size: 22px;
      cursor: pointer;
      color: inherit;
    }
    .tabs {
      display: flex;
      gap: 4px;
      border-bottom: 1px solid #8884;
      margin: 8px 0;
    }
    .tab {
      border: 0;
      background: none;
      padding: 6px 12px;
      cursor: pointer;
      color: inherit;
    }
    .tab.selected {
      border-bottom: 2px solid currentColor;
      font-weight: 600;
    }
    .tab-body {
      flex: 1;
      min-height: 0;
      overflow: auto;
    }
  `,
})
export class DebugToolsDialogComponent {
  private readonly dialogRef = inject(MatDialogRef<DebugToolsDialogComponent>, { optional: true });
  readonly tabs = DEBUG_TABS;
  readonly selected = signal<DebugTab>('Database');

  close(): void {
    this.dialogRef?.close();
  }
}
