// The choice of the planned stages to start when there are several.
import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { MatCheckboxModule } from '@angular/material/checkbox';
import { TranslatePipe } from '@ngx-translate/core';

import type { Discipline, StageId } from '@zel/engine';

import { ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, ZelDialogHeader } from '../../../ui-kit';

export interface StartDisciplineOption {
  stageId: StageId;
  label: string;
}

export interface StartDisciplinesDialogData {
  stages: StartDisciplineOption[];
}

/** "[short name] name", only the short name when the discipline has no name. */
export function startOptionLabel(discipline: Pick<Discipline, 'name' | 'shortName'> | null | undefined): string {
  const short = `[${discipline?.shortName ?? ''}]`;
  return discipline?.name ? `${short} ${discipline.name}` : short;
}

@Component({
  selector: 'app-start-disciplines-dialog',
  imports: [
    MatCheckboxModule,
    TranslatePipe,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
  ],
  template: `
    <zel-dialog data-testid="start-disciplines-dialog">
      <zel-dialog-header title="CHECK_IN-START_DISCIPLINES_DIALOG_HEADLINE" (close)="cancel()" />
      <zel-dialog-content>
        <p class="hint">{{ 'CHECK_IN-START_DISCIPLINES_DIALOG_HINT' | translate }}</p>
        <div class="row header-row">
          <mat-checkbox
            data-testid="start-all"
            [checked]="allChosen()"
            [indeterminate]="someChosen()"
            (change)="toggleAll()"
          />
        </div>
        @for (stage of data.stages; track stage.stageId) {
          <div class="row" data-testid="start-row" [attr.data-stage-id]="stage.stageId" (click)="toggle(stage.stageId)">
            <mat-checkbox [checked]="chosen().has(stage.stageId)" (click)="$event.preventDefault()" />
            <span class="label">{{ stage.label }}</span>
          </div>
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button label="COMMON-BTN-CANCEL" data-testid="start-cancel" (click)="cancel()" />
        <zel-button
          label="CHECK_IN-START_DISCIPLINES_DIALOG_BTN-START"
          appearance="primary"
          color="primary"
          data-testid="start-confirm"
          [disabled]="chosen().size === 0"
          (click)="start()"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .hint {
      margin: 0 0 8px;
    }
    .row {
      display: flex;
      align-items: center;
      gap: 8px;
      cursor: pointer;
    }
    .header-row {
      border-bottom: 1px solid var(--foreground-fg-lines-darker);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class StartDisciplinesDialogComponent {
  protected readonly data = inject<StartDisciplinesDialogData>(MAT_DIALOG_DATA);
  private readonly dialogRef = inject<MatDialogRef<StartDisciplinesDialogComponent, StageId[]>>(MatDialogRef);

  protected readonly chosen = signal<ReadonlySet<StageId>>(new Set());
  protected readonly allChosen = computed(
    () => this.chosen().size > 0 && this.chosen().size === this.data.stages.length,
  );
  protected readonly someChosen = computed(() => this.chosen().size > 0 && !this.allChosen());

  toggle(stageId: StageId): void {
    const next = new Set(this.chosen());
    if (!next.delete(stageId)) next.add(stageId);
    this.chosen.set(next);
  }

  toggleAll(): void {
    this.chosen.set(this.allChosen() ? new Set() : new Set(this.data.stages.map((s) => s.stageId)));
  }

  start(): void {
    const chosen = this.chosen();
    if (chosen.size === 0) return;
    // In the listed order.
    this.dialogRef.close(this.data.stages.filter((s) => chosen.has(s.stageId)).map((s) => s.stageId));
  }

  cancel(): void {
    this.dialogRef.close();
  }
}
