import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  computed,
  inject,
  signal,
  untracked,
  viewChild,
} from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';

import { AppLogger, type Discipline } from '@zel/engine';

import { TournamentService } from '../../../storage';
import {
  ZelButton,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelTab,
  ZelTabs,
} from '../../../ui-kit';
import { LOCAL_SOURCE, PlayerDbLoaderService, UserSettingsService, type SearchPlayer } from '../../../players';
import { decodeCsvBytes, looksLikeText } from './csv-decode';
import { CsvColumnMappingComponent } from './csv-column-mapping.component';
import {
  ImportTooLargeError,
  MAX_IMPORT_CHARS,
  MAX_IMPORT_ROWS,
  parseCsvTable,
  type ColumnMapping,
  type ImportTable,
} from './csv-table';

/** The refusal shown for a list beyond the limits. */
function tooLargeText(error: ImportTooLargeError): { key: string; params: Record<string, number> } {
  const limit = error.what === 'rows' ? MAX_IMPORT_ROWS : MAX_IMPORT_CHARS;
  return {
    key: error.what === 'rows' ? 'CHECK_IN-IMPORT_DIALOG-TOO_MANY_ROWS' : 'CHECK_IN-IMPORT_DIALOG-TOO_LONG',
    params: { count: error.count, limit },
  };
}
import {
  disciplinePlayersPerTeam,
  mappingPlayersPerTeam,
  presentIds,
  type EntryImportResult,
  type ImportEntriesDialogData,
} from './entry-import';
import { parseTextInput, rowsFromCsvTable, type ImportRow, type PlayerLink } from './import-rows';
import {
  ImportReviewTableComponent,
  type PlayerLinkedEvent,
  type PlayerUnlinkedEvent,
} from './import-review-table.component';
import { buildImportUnits, linkImportRows, manualLinkKey, validateImportRows } from './import-validation';
import { buildPlayerDbIndex, type PlayerRecordLookup } from './player-link';

export type ImportView = 'input' | 'mapping' | 'review';
export const TEXT_TAB = 0;
export const CSV_TAB = 1;

/** Turns pasted text or a CSV file into entries of one discipline: input, column mapping, review. */
@Component({
  selector: 'app-import-entries-dialog',
  imports: [
    CsvColumnMappingComponent,
    ImportReviewTableComponent,
    TranslatePipe,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    ZelTab,
    ZelTabs,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header
        title="CHECK_IN-IMPORT_DIALOG-HEADLINE"
        [subtitle]="'COMMON-TOURNAMENT_STATE-' + data.target"
        (close)="cancel()"
      />
      <zel-dialog-content>
        @switch (view()) {
          @case ('input') {
            <zel-tabs [selectedIndex]="tab()" (selectedIndexChange)="tab.set($event)">
              <zel-tab data-testid="import-tab-text">{{ 'CHECK_IN-IMPORT_DIALOG-TAB-TEXT' | translate }}</zel-tab>
              <zel-tab data-testid="import-tab-csv">{{ 'CHECK_IN-IMPORT_DIALOG-TAB-CSV' | translate }}</zel-tab>
            </zel-tabs>
            @if (tab() === textTab) {
              <p class="explanation">{{ 'CHECK_IN-IMPORT_DIALOG-INPUT_EXPLANATION' | translate }}</p>
              <textarea
                #importTextField
                class="import-text"
                data-testid="import-text"
                rows="10"
                [attr.maxlength]="maxImportChars"
                [value]="text()"
                [placeholder]="'CHECK_IN-IMPORT_DIALOG-TEXTAREA_PLACEHOLDER' | translate"
                (input)="text.set(importTextField.value)"
              ></textarea>
            } @else {
              <p class="explanation">{{ 'CHECK_IN-IMPORT_DIALOG-CSV_EXPLANATION' | translate }}</p>
              @if (table() && fileName()) {
                <div class="file-line">
                  <span class="file-name" data-testid="import-file-name">{{ fileName() }}</span>
                  <zel-button
                    data-testid="import-remove-file"
                    [label]="'CHECK_IN-IMPORT_DIALOG-REMOVE_FILE' | translate"
                    (click)="removeFile()"
                  />
                </div>
              } @else {
                <div
                  class="drop-zone"
                  tabindex="0"
                  role="button"
                  data-testid="import-drop-zone"
                  [class.dragging]="dragging()"
                  (click)="fileInput.click()"
                  (keydown.enter)="fileInput.click()"
                  (dragover)="$event.preventDefault(); dragging.set(true)"
                  (dragleave)="dragging.set(false)"
                  (drop)="onDrop($event)"
                >
                  {{ 'CHECK_IN-IMPORT_DIALOG-DROP_ZONE' | translate }}
                </div>
              }
              <input
                #fileInput
                class="file-input"
                type="file"
                accept=".csv,.txt,.tsv"
                data-testid="import-file-input"
                (change)="onFileInput(fileInput)"
              />
            }
            @if (refusal(); as r) {
              <p class="import-refusal" role="alert" data-testid="import-refusal">{{ r.key | translate: r.params }}</p>
            }
            <label class="link-db" [class.disabled]="!linkDbAvailable()">
              <input
                #importLinkDbBox
                type="checkbox"
                data-testid="import-link-db"
                [checked]="linkDb()"
                [disabled]="!linkDbAvailable()"
                (change)="linkDbChoice.set(importLinkDbBox.checked)"
              />
              {{ 'CHECK_IN-IMPORT_DIALOG-LINK_DB_CHECKBOX' | translate }}
            </label>
            <p class="explanation small">
              {{
                (linkDbAvailable()
                  ? 'CHECK_IN-IMPORT_DIALOG-LINK_DB_EXPLANATION'
                  : 'CHECK_IN-IMPORT_DIALOG-LINK_DB_DISABLED'
                ) | translate
              }}
            </p>
          }
          @case ('mapping') {
            @if (table(); as t) {
              <app-csv-column-mapping
                [table]="t"
                [mapping]="mapping()"
                [hasHeader]="hasHeader()"
                [numPlayersPerTeam]="mappingPlayers()"
                (mappingChange)="mapping.set($event)"
                (hasHeaderChange)="hasHeader.set($event)"
              />
            }
          }
          @case ('review') {
            @if (disciplines().length > 1) {
              <label class="discipline">
                {{ 'CHECK_IN-IMPORT_DIALOG-DISCIPLINE_LABEL' | translate }}
                <select
                  #importDisciplineSelect
                  data-testid="import-discipline"
                  (change)="chooseDiscipline(importDisciplineSelect.value)"
                >
                  <option value="" [selected]="!disciplineId()"></option>
                  @for (d of disciplines(); track d._id) {
                    <option [value]="d._id" [selected]="d._id === disciplineId()">{{ d.name }}</option>
                  }
                </select>
              </label>
            }
            @if (loadingDb()) {
              <p class="hint" data-testid="import-loading-db">{{ 'CHECK_IN-IMPORT_DIALOG-LOADING_DB' | translate }}</p>
            } @else if (!disciplineId()) {
              <p class="hint" data-testid="import-select-discipline">
                {{ 'CHECK_IN-IMPORT_DIALOG-SELECT_DISCIPLINE_HINT' | translate }}
              </p>
            } @else {
              <app-import-review-table
                [rows]="reviewRows()"
                [entryType]="entryType()"
                [recordOf]="recordOf"
                (includeToggled)="toggleInclude($event)"
                (playerLinked)="link($event)"
                (playerUnlinked)="unlink($event)"
              />
            }
          }
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button data-testid="import-cancel" [label]="'COMMON-BTN-CANCEL' | translate" (click)="cancel()" />
        @if (view() !== 'input') {
          <zel-button
            data-testid="import-back"
            [label]="'CHECK_IN-IMPORT_DIALOG_BTN-BACK' | translate"
            (click)="back()"
          />
        }
        <zel-button
          appearance="primary"
          color="primary"
          data-testid="import-next"
          [disabled]="!canProceed()"
          [label]="(view() === 'review' ? 'CHECK_IN-IMPORT_DIALOG_BTN-IMPORT' : 'COMMON-BTN-NEXT') | translate"
          (click)="next()"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    :host {
      display: block;
    }
    .explanation {
      margin: 12px 0 8px;
    }
    .import-refusal {
      margin: 8px 0;
      color: var(--accent-error, #c62828);
    }
    .explanation.small {
      font-size: 12px;
      color: var(--foreground-fg-muted);
      margin-top: 2px;
    }
    .import-text {
      width: 100%;
      box-sizing: border-box;
      min-height: calc(8 * 1.4em);
      max-height: calc(12 * 1.4em);
      font: inherit;
    }
    .drop-zone {
      display: flex;
      align-items: center;
      justify-content: center;
      min-height: 120px;
      border: 2px dashed var(--foreground-fg-muted-light);
      border-radius: 8px;
      cursor: pointer;
    }
    .drop-zone.dragging {
      border-color: var(--accent-primary, #1976d2);
    }
    .file-input {
      display: none;
    }
    .file-line {
      display: flex;
      align-items: center;
      gap: 12px;
    }
    .link-db {
      display: flex;
      align-items: center;
      gap: 8px;
      margin-top: 16px;
    }
    .link-db.disabled {
      color: var(--foreground-fg-muted);
    }
    .discipline {
      display: flex;
      align-items: center;
      gap: 8px;
      margin-bottom: 12px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ImportEntriesDialogComponent {
  protected readonly data = inject<ImportEntriesDialogData>(MAT_DIALOG_DATA);
  private readonly dialogRef = inject<MatDialogRef<ImportEntriesDialogComponent, EntryImportResult>>(MatDialogRef);
  private readonly log = AppLogger.get('ImportEntriesDialogComponent');
  private readonly tournaments = inject(TournamentService);
  private readonly loader = inject(PlayerDbLoaderService);
  private readonly settings = inject(UserSettingsService);
  private readonly fileInput = viewChild<ElementRef<HTMLInputElement>>('fileInput');

  protected readonly textTab = TEXT_TAB;
  readonly view = signal<ImportView>('input');
  readonly tab = signal(TEXT_TAB);
  readonly text = signal('');
  readonly table = signal<ImportTable | null>(null);
  /** Why the last list was refused, shown under the input. */
  readonly refusal = signal<{ key: string; params: Record<string, number> } | null>(null);
  protected readonly maxImportChars = MAX_IMPORT_CHARS;
  readonly fileName = signal('');
  readonly mapping = signal<ColumnMapping>([]);
  readonly hasHeader = signal(false);
  protected readonly dragging = signal(false);

  readonly linkDbAvailable = computed(() => (this.settings.enabledPlayerDBs() ?? []).length > 0);
  readonly linkDbChoice = signal(true);
  readonly linkDb = computed(() => this.linkDbAvailable() && this.linkDbChoice());

  readonly disciplines = signal<Discipline[]>([]);
  readonly disciplineId = signal<string | null>(null);
  private readonly baseRows = signal<ImportRow[]>([]);
  private readonly manualLinks = signal(new Map<string, PlayerLink>());
  private readonly includeOverrides = signal(new Map<string, boolean>());

  private readonly dbPlayers = toSignal(this.loader.players$, { initialValue: [] as SearchPlayer[] });
  private readonly dbLoadSettled = signal(false);
  /** Waiting for the databases: linking is on and no player has arrived while the load runs. */
  readonly loadingDb = computed(() => this.linkDb() && this.dbPlayers().length === 0 && !this.dbLoadSettled());
  protected readonly recordOf: PlayerRecordLookup = (p) => this.loader.getPlayer(p.source ?? LOCAL_SOURCE, p._id);
  private readonly index = computed(() => buildPlayerDbIndex(this.dbPlayers(), this.recordOf));

  readonly entryType = computed(
    () => this.disciplines().find((d) => d._id === this.disciplineId())?.entryType ?? 'single',
  );
  protected readonly mappingPlayers = computed(() =>
    mappingPlayersPerTeam(this.tournaments.reader, this.disciplines(), this.disciplineId()),
  );
  readonly reviewRows = computed<ImportRow[]>(() => {
    const disciplineId = this.disciplineId();
    if (!disciplineId) return [];
    const reader = this.tournaments.reader;
    const linked = linkImportRows(this.baseRows(), this.index(), this.linkDb(), this.manualLinks());
    return validateImportRows(linked, {
      entryType: this.entryType(),
      numPlayersPerTeam: disciplinePlayersPerTeam(reader, disciplineId),
      presentIds: presentIds(reader, this.data.target, disciplineId),
      includeOverrides: this.includeOverrides(),
    });
  });

  readonly canProceed = computed(() => {
    switch (this.view()) {
      case 'input':
        return this.tab() === CSV_TAB ? this.table() !== null : this.text().trim() !== '';
      case 'mapping':
        return this.mapping().some((m) => m.field === 'fullName' || m.field === 'firstName' || m.field === 'lastName');
      case 'review': {
        const included = this.reviewRows().filter((r) => r.include);
        return !!this.disciplineId() && !this.loadingDb() && included.length > 0 && !included.some((r) => r.blocking);
      }
    }
  });

  constructor() {
    const disciplines = [...this.tournaments.reader.disciplinesByTournament(this.tournaments.tournamentId)].sort(
      (a, b) => a.order - b.order,
    );
    this.disciplines.set(disciplines);
    if (disciplines.length === 1) this.disciplineId.set(disciplines[0]._id);
    this.loader
      .load()
      .catch((error) => this.log.error('Error loading player databases', error))
      .finally(() => this.dbLoadSettled.set(true));
  }

  next(): void {
    if (!untracked(this.canProceed)) return;
    switch (this.view()) {
      case 'input':
        if (this.tab() === CSV_TAB && this.table()) this.view.set('mapping');
        else {
          const rows = parseTextInput(this.text());
          if (rows.length > MAX_IMPORT_ROWS) {
            this.refusal.set(tooLargeText(new ImportTooLargeError('rows', rows.length)));
            return;
          }
          this.enterReview(rows);
        }
        return;
      case 'mapping':
        this.enterReview(rowsFromCsvTable(this.table()!, this.mapping(), this.hasHeader()));
        return;
      case 'review':
        this.dialogRef.close({
          target: this.data.target,
          disciplineId: this.disciplineId()!,
          units: buildImportUnits(this.reviewRows(), this.entryType()),
        });
    }
  }

  back(): void {
    if (this.view() === 'mapping') this.view.set('input');
    else if (this.view() === 'review') this.view.set(this.tab() === CSV_TAB && this.table() ? 'mapping' : 'input');
  }

  cancel(): void {
    this.dialogRef.close();
  }

  private enterReview(rows: ImportRow[]): void {
    this.baseRows.set(rows);
    this.manualLinks.set(new Map());
    this.includeOverrides.set(new Map());
    this.view.set('review');
  }

  protected chooseDiscipline(id: string): void {
    this.disciplineId.set(id || null);
  }

  toggleInclude(rowKey: string): void {
    const row = this.reviewRows().find((r) => r.key === rowKey);
    if (!row) return;
    this.includeOverrides.update((m) => new Map(m).set(rowKey, !row.include));
  }

  link(event: PlayerLinkedEvent): void {
    const link: PlayerLink = { kind: 'linked', player: event.player, via: 'manual' };
    this.manualLinks.update((m) => new Map(m).set(manualLinkKey(event.rowKey, event.playerIndex), link));
  }

  unlink(event: PlayerUnlinkedEvent): void {
    this.manualLinks.update((m) =>
      new Map(m).set(manualLinkKey(event.rowKey, event.playerIndex), { kind: 'unlinked' }),
    );
  }

  removeFile(): void {
    this.table.set(null);
    this.fileName.set('');
    this.mapping.set([]);
    this.hasHeader.set(false);
  }

  protected onFileInput(input: HTMLInputElement): void {
    const file = input.files?.[0];
    input.value = '';
    if (file) void this.loadFile(file);
  }

  protected onDrop(event: DragEvent): void {
    event.preventDefault();
    this.dragging.set(false);
    const file = event.dataTransfer?.files?.[0];
    if (file) void this.loadFile(file);
  }

  /** Reads a chosen file; on success the mapping view shows its table, a list too large is refused. */
  async loadFile(file: Pick<File, 'name' | 'arrayBuffer'>): Promise<void> {
    let table: ImportTable;
    this.refusal.set(null);
    try {
      const { text } = await decodeCsvBytes(new Uint8Array(await file.arrayBuffer()));
      if (!looksLikeText(text)) {
        this.log.warn(`Not a text file: ${file.name}`);
        return;
      }
      table = parseCsvTable(text);
    } catch (error) {
      if (error instanceof ImportTooLargeError) {
        this.log.warn(`Refused file ${file.name}: ${error.message}`);
        this.refusal.set(tooLargeText(error));
        return;
      }
      this.log.error(`Error reading file ${file.name}`, error);
      return;
    }
    if (table.rows.length === 0) {
      this.log.warn(`No rows found in file ${file.name}`);
      return;
    }
    this.table.set(table);
    this.fileName.set(file.name);
    this.mapping.set(table.suggestedMapping);
    this.hasHeader.set(table.headerDetected);
    this.tab.set(CSV_TAB);
    this.view.set('mapping');
  }
}
