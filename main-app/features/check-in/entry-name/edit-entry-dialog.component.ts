import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';

import { AppLogger } from '@zel/engine';
import { TournamentServiceBase } from '../../../storage';
import { ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, ZelDialogHeader } from '../../../ui-kit';
import { SearchPlayer, UserSettingsService, SearchAutocompleteComponent } from '../../../players';
import {
  type EditEntryDialogData,
  saveCheckInEdit,
  savePreRegistrationEdit,
  startingPlayers,
  trimmedName,
  validateEditRows,
} from './edit-entry';
import type { LiveTournament } from './live-tournament';

/** Changes the players of an entry (check-in) or of a pre-registration. */
@Component({
  selector: 'app-edit-entry-dialog',
  imports: [
    TranslatePipe,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    SearchAutocompleteComponent,
  ],
  template: `
    <zel-dialog data-testid="edit-entry-dialog">
      <zel-dialog-header title="TOURNAMENT-DIALOG_TITLE-EDIT_ENTRY" (close)="dialogRef.close()" />
      <zel-dialog-content>
        @for (player of rows(); track $index; let last = $last) {
          <div class="edit-row" [attr.data-row]="$index">
            <app-search-autocomplete
              [label]="playerLabel($index)"
              [value]="shownName(player)"
              [playerDbEnabled]="playerDbEnabled()"
              [showNN]="last && data.preRegistration && rows().length > 1"
              (entryChanged)="choose($index, $event)"
            />
            @if (errors()[$index]; as error) {
              <span class="edit-error" data-testid="edit-error">{{ error | translate }}</span>
            }
          </div>
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button
          label="COMMON-BTN-RESET"
          appearance="tertiary"
          color="tertiary"
          data-testid="edit-reset"
          (click)="reset()"
        />
        <zel-button
          label="COMMON-BTN-CANCEL"
          appearance="tertiary"
          color="tertiary"
          data-testid="edit-cancel"
          (click)="dialogRef.close()"
        />
        <zel-button
          label="COMMON-BTN-SAVE"
          appearance="primary"
          color="primary"
          data-testid="edit-save"
          [disabled]="hasErrors()"
          (click)="save()"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .edit-row {
      display: flex;
      flex-direction: column;
      gap: 4px;
      margin-bottom: 12px;
    }
    .edit-error {
      color: rgb(var(--modi-red));
      font-size: 0.875em;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EditEntryDialogComponent {
  private readonly logger = AppLogger.get('EditEntryDialogComponent');
  protected readonly data = inject<EditEntryDialogData>(MAT_DIALOG_DATA);
  protected readonly dialogRef = inject<MatDialogRef<EditEntryDialogComponent>>(MatDialogRef);
  private readonly tournament = inject(TournamentServiceBase) as LiveTournament;
  private readonly settings = inject(UserSettingsService);
  private readonly translate = inject(TranslateService);

  readonly starting = startingPlayers(this.tournament.reader, this.data.entryId);
  readonly rows = signal<SearchPlayer[]>([...this.starting]);
  private readonly checked = signal(false);
  private readonly playersOfDisciplines = new Set(
    this.data.disciplineIds.length
      ? this.tournament.reader.playerIdsByDisciplines(this.data.disciplineIds, { includeDeactivated: true })
      : [],
  );
  readonly errors = computed(() =>
    this.checked()
      ? validateEditRows(this.rows(), this.starting, this.data.disciplineIds, this.playersOfDisciplines)
      : this.rows().map(() => undefined),
  );
  readonly hasErrors = computed(() =>
    validateEditRows(this.rows(), this.starting, this.data.disciplineIds, this.playersOfDisciplines).some(Boolean),
  );
  protected readonly playerDbEnabled = computed(() => {
    const first = this.data.disciplineIds[0];
    const entryType = first ? this.tournament.reader.disciplineOrNullById(first)?.entryType : undefined;
    return (this.settings.enabledPlayerDBs()?.length ?? 0) > 0 && entryType !== 'team_name';
  });

  protected playerLabel(index: number): string {
    return `Player ${index + 1}`;
  }

  protected shownName(player: SearchPlayer): string {
    return player.type === 'pre-registration-no-partner'
      ? (this.translate.instant('COMMON-PRE_REGISTRATION_NO_PARTNER') as string)
      : trimmedName(player);
  }

  choose(index: number, player: SearchPlayer): void {
    this.rows.update((rows) => rows.map((row, i) => (i === index ? player : row)));
    this.checked.set(true);
  }

  reset(): void {
    this.rows.set([...this.starting]);
    this.checked.set(false);
  }

  async save(): Promise<void> {
    this.checked.set(true);
    if (this.hasErrors()) return;
    const { reader, manager } = this.tournament;
    try {
      if (this.data.preRegistration) await savePreRegistrationEdit(reader, manager, this.data, this.rows());
      else await saveCheckInEdit(reader, manager, this.data, this.starting, this.rows());
    } catch (error) {
      this.logger.error('Saving the entry failed:', error);
      throw error;
    }
    this.dialogRef.close(true);
  }
}
