// The entry view of the entries page: the keyboard entry flow on the left with its settings,
// the list of the view (pre-registration or check-in) on the right.
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  Injector,
  computed,
  effect,
  inject,
  signal,
  untracked,
} from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { MatDialog } from '@angular/material/dialog';
import { ActivatedRoute } from '@angular/router';
import { Subscription, combineLatest, firstValueFrom, map, merge } from 'rxjs';

import { AppLogger, type DisciplineId, type EntryId, type Tournament } from '@zel/engine';

import { TournamentServiceBase } from '../../../storage';
import { ZelAccordion, ZelButton, ZelCheckbox } from '../../../ui-kit';
import {
  PlayerDbLoaderService,
  type SearchPlayer,
  UserSettingsService,
  SearchFieldComponent,
  type SearchFieldSelection,
  SearchModel,
} from '../../../players';
import { EntryDialogs, type LiveTournament } from '../entry-name';
import { DEFAULT_CHECK_IN_CONFIG, type EntryFlowController, type EntryFlowMode, createEntryFlow } from '../flow';
import {
  type BulkAddAmount,
  type BulkAddPlayersDialogData,
  BulkAddPlayersDialogComponent,
} from './bulk-add-players-dialog.component';
import { CheckInEntryListComponent, type EntryRemoval } from './entry-lists.component';
import { tournamentStream } from './live';
import { DEFAULT_PLAYERS_PER_TEAM, RandomPlayerPicker } from './random-players';
import { SelectedCheckinPlayersComponent } from './selected-players.component';

/** The page's option changes as they are stored on the tournament. */
export function entryOptions(singleDisciplineMode: boolean, openEntryFeeDialog: boolean) {
  return {
    disableSingleDisciplineCheckInMode: !singleDisciplineMode,
    automaticallyOpenEntryFeeDialog: openEntryFeeDialog,
  };
}

const modeOf = (segment: string | undefined): EntryFlowMode =>
  segment === 'pre-registration' ? 'pre-registration' : 'check-in';

@Component({
  selector: 'app-add-entries',
  imports: [
    CheckInEntryListComponent,
    ReactiveFormsModule,
    SearchFieldComponent,
    SelectedCheckinPlayersComponent,
    ZelAccordion,
    ZelButton,
    ZelCheckbox,
  ],
  host: { class: 'app-add-entries', '[attr.data-mode]': 'mode()' },
  template: `
    <div class="left">
      @if (flow(); as f) {
        @if (showSelectedCards()) {
          <app-selected-checkin-players [players]="f.selectedPlayers()" [playersPerTeam]="f.requiredPlayersForTeam()" />
        }
        <app-search-field
          data-testid="entry-search"
          [model]="model()"
          (selected)="onSelected($event)"
          (back)="f.goBack()"
        />
      }
      <zel-accordion class="settings" headline="CHECK_IN-ACCORDION-SETTINGS_TITLE" data-testid="settings">
        @for (db of databaseControls(); track db.id) {
          <zel-checkbox
            [attr.data-database]="db.id"
            [label]="'CHECK_IN-PLAYER_DATABASE_CHECKBOX_LABEL-' + db.id"
            [formControl]="db.control"
          />
        }
        @if (config().sdcPossible) {
          <zel-checkbox
            data-testid="single-discipline-mode"
            label="CHECK_IN-FORM_LABEL-CHECK_IN_SINGLE_DISCIPLINE_MODE"
            explanation="CHECK_IN-FORM_LABEL-CHECK_IN_SINGLE_DISCIPLINE_MODE_EXPLANATION"
            [formControl]="singleDisciplineMode"
          />
        }
        @if (entryFeeEnabled()) {
          <zel-checkbox
            data-testid="open-entry-fee-dialog"
            label="CHECK_IN-FORM_LABEL-AUTOMATICALLY_OPEN_ENTRY_FEE_DIALOG"
            [formControl]="openEntryFeeDialog"
          />
        }
        @if (mode() === 'check-in') {
          <zel-button
            label="CHECK_IN-BUTTON-ADD_RANDOM_PLAYERS"
            icon="casino"
            data-testid="add-random-players"
            (click)="addRandomPlayers()"
          />
        }
      </zel-accordion>
    </div>
    <div class="right">
      @if (mode() === 'pre-registration') {
        <app-pre-registration-entry-list [entryFeeEnabled]="entryFeeEnabled()" (removeEntry)="onRemove($event)" />
      } @else {
        <app-check-in-entry-list [entryFeeEnabled]="entryFeeEnabled()" (removeEntry)="onRemove($event)" />
      }
    </div>
  `,
  styles: `
    :host {
      display: flex;
      gap: 16px;
      flex: 1;
      min-height: 0;
    }
    .left {
      display: flex;
      flex-direction: column;
      gap: 16px;
      flex: 1;
      min-width: 0;
    }
    .settings {
      display: flex;
      flex-direction: column;
      gap: 8px;
    }
    .right {
      display: flex;
      flex-direction: column;
      width: 450px;
      flex: none;
      min-height: 0;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CheckInComponent {
  private readonly logger = AppLogger.get('CheckInComponent');
  private readonly injector = inject(Injector);
  private readonly tournament = inject(TournamentServiceBase) as LiveTournament;
  private readonly settings = inject(UserSettingsService);
  private readonly loader = inject(PlayerDbLoaderService);
  private readonly dialog = inject(MatDialog);
  private readonly entryDialogs = inject(EntryDialogs);
  private readonly subscriptions = new Subscription();
  /** Numbers the generic random players over the life of the page. */
  private readonly picker = new RandomPlayerPicker();

  readonly mode = toSignal(inject(ActivatedRoute).url.pipe(map((segments) => modeOf(segments.at(-1)?.path))), {
    initialValue: 'check-in' as EntryFlowMode,
  });

  /** The box's model and flow of the current view; replaced whenever the view changes. */
  readonly model = signal(new SearchModel());
  readonly flow = signal<EntryFlowController | undefined>(undefined);
  protected readonly config = computed(() => this.flow()?.config() ?? DEFAULT_CHECK_IN_CONFIG);

  protected readonly record = toSignal(
    tournamentStream<Tournament | null>(this.tournament, (id) => this.tournament.streams.tournament(id), null),
    { initialValue: null },
  );
  readonly entryFeeEnabled = computed(() => !!this.record()?.entryFee);
  protected readonly showSelectedCards = computed(() => {
    const config = this.config();
    return config.sdc && (config.globalEntryType === 'byp' || config.globalEntryType === 'single');
  });

  /** The players handed to the flow: those of the enabled databases, none when no database is enabled. */
  private readonly dbPlayers = toSignal(
    combineLatest([this.loader.players$, toObservable(this.settings.enabledPlayerDBs)]).pipe(
      map(([players, enabled]) => ((enabled ?? []).length > 0 ? players : [])),
    ),
    { initialValue: [] as SearchPlayer[] },
  );

  readonly singleDisciplineMode = new FormControl(false, { nonNullable: true });
  readonly openEntryFeeDialog = new FormControl(false, { nonNullable: true });
  private readonly dbControlMap = new Map<string, FormControl<boolean>>();
  protected readonly databaseControls = computed(() =>
    this.settings.availablePlayerDBs().map((id) => ({ id, control: this.databaseControl(id) })),
  );

  constructor() {
    effect((onCleanup) => {
      const mode = this.mode();
      untracked(() => {
        const model = new SearchModel();
        const flow = createEntryFlow({
          injector: this.injector,
          model,
          mode,
          afterCheckIn: mode === 'check-in' ? (players) => this.afterCheckIn(players) : undefined,
        });
        this.model.set(model);
        this.flow.set(flow);
        onCleanup(() => flow.destroy());
      });
    });
    effect(() => {
      const flow = this.flow();
      const players = this.dbPlayers();
      untracked(() => flow?.setPlayerDbs(players));
    });
    // The option boxes follow the tournament record without reporting it back.
    effect(() => {
      const options = this.record()?.options ?? {};
      this.singleDisciplineMode.setValue(!options.disableSingleDisciplineCheckInMode, { emitEvent: false });
      this.openEntryFeeDialog.setValue(!!options.automaticallyOpenEntryFeeDialog, { emitEvent: false });
    });
    effect(() => {
      const enabled = this.settings.enabledPlayerDBs() ?? [];
      for (const [id, control] of this.dbControlMap) control.setValue(enabled.includes(id), { emitEvent: false });
    });
    this.subscriptions.add(
      merge(this.singleDisciplineMode.valueChanges, this.openEntryFeeDialog.valueChanges).subscribe(() =>
        this.saveOptions(),
      ),
    );
    this.loader.load().catch((error) => this.logger.error('Error loading player databases', error));
    inject(DestroyRef).onDestroy(() => this.subscriptions.unsubscribe());
  }

  private databaseControl(id: string): FormControl<boolean> {
    let control = this.dbControlMap.get(id);
    if (!control) {
      control = new FormControl((this.settings.enabledPlayerDBs() ?? []).includes(id), { nonNullable: true });
      this.subscriptions.add(control.valueChanges.subscribe(() => this.saveEnabledDatabases()));
      this.dbControlMap.set(id, control);
    }
    return control;
  }

  private saveEnabledDatabases(): void {
    const ticked = this.settings.availablePlayerDBs().filter((id) => this.dbControlMap.get(id)?.value);
    this.settings.setEnabledPlayerDBs(ticked).catch((error) => this.logger.error('Error saving the databases', error));
  }

  private async saveOptions(): Promise<void> {
    try {
      await this.tournament.manager.updateTournamentSettings(
        entryOptions(this.singleDisciplineMode.value, this.openEntryFeeDialog.value),
      );
    } catch (error) {
      this.logger.error('Error updating the tournament settings', error);
    }
  }

  protected async onSelected(selection: SearchFieldSelection): Promise<void> {
    await this.flow()?.selectOption(selection.query, selection.item);
  }

  protected onRemove(removal: EntryRemoval): Promise<void> {
    return this.removeEntry(removal.entryId, removal.disciplineId);
  }

  /** From a discipline (the view's list), or from the whole tournament without one. */
  async removeEntry(entryId: EntryId, disciplineId?: DisciplineId): Promise<void> {
    const manager = this.tournament.manager;
    const pre = this.mode() === 'pre-registration';
    if (disciplineId) {
      if (pre) await manager.removePreRegistration(entryId, disciplineId);
      else await manager.removeEntryFromDiscipline(entryId, disciplineId);
    } else if (pre) {
      await manager.removeAllPreRegistrationsForEntry(entryId);
    } else {
      await manager.removeEntryFromTournament(entryId);
    }
  }

  /** Opens the entry-fee dialog for the checked-in players when the tournament asks for it. */
  afterCheckIn(players: readonly SearchPlayer[]): void {
    const record = this.record() ?? this.currentTournament();
    if (!record?.entryFee || !record.options?.automaticallyOpenEntryFeeDialog) return;
    this.entryDialogs.openEntryFees(players.map((p) => p._id));
  }

  /** Asks for an amount per discipline and adds that many random entries to each. */
  async addRandomPlayers(): Promise<void> {
    const reader = this.tournament.reader;
    const disciplines = reader.disciplinesByTournament(this.tournament.tournamentId);
    const amounts = await firstValueFrom(
      this.dialog
        .open<BulkAddPlayersDialogComponent, BulkAddPlayersDialogData, BulkAddAmount[]>(BulkAddPlayersDialogComponent, {
          data: { disciplines },
          width: '480px',
        })
        .afterClosed(),
    );
    if (!amounts) return;
    const pool = [...(await firstValueFrom(this.loader.players$))];
    for (const { disciplineId, amount } of amounts) {
      if (amount <= 0) continue;
      const discipline = disciplines.find((d) => d._id === disciplineId);
      if (!discipline) continue;
      const playersPerTeam =
        reader.latestStageOrNullByDiscipline(disciplineId)?.options?.numPlayersPerTeam ?? DEFAULT_PLAYERS_PER_TEAM;
      const entries = this.picker.entriesFor(discipline.entryType, amount, playersPerTeam, pool);
      if (entries.length === 0) continue;
      try {
        await this.tournament.manager.addEntriesToDiscipline(entries, disciplineId);
      } catch (error) {
        this.logger.error('Error adding random players', error);
      }
    }
  }

  private currentTournament(): Tournament | null {
    try {
      return this.tournament.reader.tournamentById(this.tournament.tournamentId);
    } catch {
      return null;
    }
  }
}
