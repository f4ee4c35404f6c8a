import { ChangeDetectionStrategy, Component, ElementRef, inject, signal, viewChild } from '@angular/core';
import { MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';

import { AppLogger } from '@zel/engine';

import { ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, ZelDialogHeader } from '../../../ui-kit';
import { importFileKind } from '../tournament-dump-import';
import { TournamentFileImporter } from './tournament-file-importer';

/** Takes one tournament file, dropped or chosen, and imports it. */
@Component({
  selector: 'app-import-tournament-dialog',
  imports: [TranslatePipe, ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, ZelDialogHeader],
  template: `
    <zel-dialog>
      <zel-dialog-header title="TOURNAMENT_LIST-DIALOG_TITLE-IMPORT_TOURNAMENT" (close)="close()" />
      <zel-dialog-content>
        <div
          class="drop-area"
          data-testid="drop-area"
          role="button"
          tabindex="0"
          [class.busy]="busy()"
          (click)="choose()"
          (keydown.enter)="choose()"
          (dragover)="dragOver($event)"
          (drop)="drop($event)"
        >
          <div class="drop-box">
            <span [innerHTML]="'TOURNAMENT_LIST-DIALOG_TEXT-IMPORT_TOURNAMENT' | translate"></span>
          </div>
        </div>
        @if (refusal(); as reason) {
          <p class="refusal" role="alert" data-testid="import-refusal">
            <strong>{{ refusedName() }}</strong>: {{ reason | translate }}
          </p>
        }
        <input #fileInput type="file" accept=".json,.trovi,.xml" hidden (change)="chosen($event)" />
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button label="COMMON-BTN-CANCEL" data-testid="cancel" (click)="close()" />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .drop-area {
      height: 282px;
      display: flex;
      padding: 8px;
      cursor: pointer;
    }
    .drop-box {
      flex: 1;
      display: flex;
      align-items: center;
      justify-content: center;
      text-align: center;
      border: 2px dashed currentColor;
      border-radius: 8px;
      opacity: 0.8;
    }
    .busy {
      cursor: progress;
    }
    .refusal {
      margin: 8px 8px 0;
      color: var(--accent-error, #c62828);
      overflow-wrap: anywhere;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ImportTournamentDialogComponent {
  private readonly logger = AppLogger.get('ImportTournamentDialogComponent');
  private readonly importer = inject(TournamentFileImporter);
  private readonly dialogRef = inject<MatDialogRef<ImportTournamentDialogComponent>>(MatDialogRef);
  private readonly fileInput = viewChild.required<ElementRef<HTMLInputElement>>('fileInput');
  protected readonly busy = signal(false);
  /** Why the last file was refused (a translation key), and its name. */
  readonly refusal = signal<string | null>(null);
  protected readonly refusedName = signal('');

  protected choose(): void {
    this.fileInput().nativeElement.click();
  }

  protected dragOver(event: DragEvent): void {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  }

  protected drop(event: DragEvent): void {
    event.preventDefault();
    const file = event.dataTransfer?.files?.[0];
    if (file) void this.import(file);
  }

  protected chosen(event: Event): void {
    const input = event.target as HTMLInputElement;
    const file = input.files?.[0];
    if (file) void this.import(file);
    input.value = '';
  }

  /** Imports the file; the dialog closes once it is stored, else it names why not. */
  async import(file: File): Promise<void> {
    this.logger.info('import', file.name);
    this.busy.set(true);
    this.refusal.set(null);
    try {
      const outcome = await this.importer.importFile(file);
      if (outcome.imported) {
        this.dialogRef.close(true);
        return;
      }
      this.refusedName.set(file.name);
      this.refusal.set(outcome.reason);
    } catch (error) {
      this.refusedName.set(file.name);
      this.refusal.set(
        importFileKind(file.name) === 'xml'
          ? 'TOURNAMENT_LIST-IMPORT_ERROR-XML'
          : 'TOURNAMENT_LIST-IMPORT_ERROR-FAILED',
      );
      throw error;
    } finally {
      this.busy.set(false);
    }
  }

  protected close(): void {
    this.dialogRef.close();
  }
}
