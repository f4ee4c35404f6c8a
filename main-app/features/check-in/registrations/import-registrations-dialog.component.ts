import { ChangeDetectionStrategy, Component, OnInit, inject, signal } from '@angular/core';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';
import { firstValueFrom } from 'rxjs';

import { AppLogger, type DisciplineId, type Entry } from '@zel/engine';

import { TournamentService } from '../../../storage';
import {
  ZelButton,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelSelect,
  type SelectOption,
} from '../../../ui-kit';
import { preselectedDiscipline, type RegistrationGroup } from './registrations';
import { RegistrationsBackendService } from './registrations-backend.service';

export interface ImportRegistrationsDialogData {
  tournamentId: string;
}

/** One returned item: the chosen discipline (or none) and the group's new entries. */
export interface RegistrationImport {
  disciplineId: DisciplineId | null;
  entries: Entry[];
}

interface GroupView {
  name: string;
  total: number;
  fresh: Entry[];
  discipline: FormControl<string | null>;
}

/** Shows the registration service's groups with their new entries and a discipline for each. */
@Component({
  selector: 'app-import-registrations-dialog',
  imports: [
    ReactiveFormsModule,
    TranslatePipe,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    ZelSelect,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="CHECK_IN-DIALOG_HEADLINE-IMPORT_REGISTRATIONS" (close)="dialogRef.close()" />
      <zel-dialog-content>
        @for (group of groups(); track group.name) {
          <section class="registration-group" [attr.data-group]="group.name">
            <h3>{{ group.name }}</h3>
            <p class="found">{{ 'CHECK_IN-DIALOG_TEXT-FOUND_REGISTRATIONS' | translate: { count: group.total } }}</p>
            <p class="found-new">
              {{ 'CHECK_IN-DIALOG_TEXT-FOUND_NEW_REGISTRATIONS' | translate: { count: group.fresh.length } }}
            </p>
            @if (disciplines.length) {
              <zel-select
                class="wide discipline"
                label="CHECK_IN-FORM_LABEL-DISCIPLINE"
                [formControl]="group.discipline"
                [options]="disciplines"
              />
            }
          </section>
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button class="cancel" label="COMMON-BTN-CANCEL" (click)="dialogRef.close()" />
        <zel-button class="import" appearance="primary" color="primary" label="COMMON-BTN-IMPORT" (click)="import()" />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ImportRegistrationsDialogComponent implements OnInit {
  private readonly log = AppLogger.get('ImportRegistrationsDialogComponent');
  protected readonly dialogRef =
    inject<MatDialogRef<ImportRegistrationsDialogComponent, RegistrationImport[]>>(MatDialogRef);
  private readonly data = inject<ImportRegistrationsDialogData>(MAT_DIALOG_DATA);
  private readonly backend = inject(RegistrationsBackendService);
  private readonly tournaments = inject(TournamentService);

  private readonly disciplineList = this.tournaments.reader.disciplinesByTournament(this.data.tournamentId);
  protected readonly disciplines: SelectOption<string>[] = this.disciplineList.map((d) => ({
    value: d._id,
    label: d.name ?? '',
  }));
  protected readonly groups = signal<GroupView[]>([]);

  async ngOnInit(): Promise<void> {
    let groups: RegistrationGroup[] = [];
    try {
      groups = await firstValueFrom(this.backend.getRegistrations(this.data.tournamentId));
    } catch (error) {
      this.log.warn('The registration service could not be read', error);
    }
    const entries = await firstValueFrom(this.tournaments.streams.allEntriesForTournament());
    const known = new Set(entries.map((e) => e._id));
    this.groups.set(
      groups.map((group) => ({
        name: group.name,
        total: group.entries.length,
        fresh: group.entries.filter((entry) => !known.has(entry._id)),
        discipline: new FormControl<string | null>(preselectedDiscipline(group.name, this.disciplineList)),
      })),
    );
  }

  protected import(): void {
    this.dialogRef.close(
      this.groups().map((group) => ({
        disciplineId: group.discipline.value as DisciplineId | null,
        entries: group.fresh,
      })),
    );
  }
}
