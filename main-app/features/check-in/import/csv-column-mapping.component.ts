import { ChangeDetectionStrategy, Component, computed, input, output } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { PLAYER_FIELDS, mappingValue, parseMappingValue, type ColumnMapping, type ImportTable } from './csv-table';

export interface MappingOption {
  value: string;
  /** Empty for "Ignore"; else the player's number. */
  player: number | null;
  fieldKey: string;
}

export const PREVIEW_ROWS = 10;
const IGNORE_VALUE = 'ignore:0';

/** The options of a column's select: Ignore, then every field of every player. */
export function mappingOptions(numPlayersPerTeam: number, mapping: ColumnMapping): MappingOption[] {
  const highest = Math.max(-1, ...mapping.filter((m) => m.field !== 'ignore').map((m) => m.playerIndex));
  const players = Math.max(numPlayersPerTeam, highest + 1);
  const options: MappingOption[] = [
    { value: IGNORE_VALUE, player: null, fieldKey: 'CHECK_IN-IMPORT_DIALOG-FIELD-ignore' },
  ];
  for (let index = 0; index < players; index++)
    for (const field of PLAYER_FIELDS)
      options.push({
        value: `${field}:${index}`,
        player: index + 1,
        fieldKey: `CHECK_IN-IMPORT_DIALOG-FIELD-${field}`,
      });
  return options;
}

/** The mapping after a column's select changed: another column holding the same value is reset. */
export function changeMapping(mapping: ColumnMapping, column: number, value: string): ColumnMapping {
  const chosen = parseMappingValue(value);
  const chosenValue = mappingValue(chosen);
  return mapping.map((assignment, i) => {
    if (i === column) return chosen;
    if (chosen.field !== 'ignore' && mappingValue(assignment) === chosenValue)
      return { field: 'ignore', playerIndex: 0 };
    return assignment;
  });
}

/** Assigns the columns of a CSV table to the players' fields, above a preview of the data rows. */
@Component({
  selector: 'app-csv-column-mapping',
  imports: [TranslatePipe],
  template: `
    <p class="explanation">{{ 'CHECK_IN-IMPORT_DIALOG-MAPPING_EXPLANATION' | translate }}</p>
    <label class="header-box">
      <input
        #mappingHeaderBox
        type="checkbox"
        data-testid="mapping-header"
        [checked]="hasHeader()"
        (change)="hasHeaderChange.emit(mappingHeaderBox.checked)"
      />
      {{ 'CHECK_IN-IMPORT_DIALOG-MAPPING_HEADER_CHECKBOX' | translate }}
    </label>
    <div class="table-box">
      <table>
        <thead>
          @if (hasHeader()) {
            <tr class="header-cells">
              @for (cell of table().rows[0]; track $index) {
                <th>{{ cell }}</th>
              }
            </tr>
          }
          <tr>
            @for (assignment of mapping(); track $index; let column = $index) {
              <th>
                <select
                  #mappingColumnSelect
                  [attr.data-testid]="'mapping-column-' + column"
                  (change)="onChange(column, mappingColumnSelect.value)"
                >
                  @for (option of options(); track option.value) {
                    <option [value]="option.value" [selected]="option.value === values()[column]">
                      @if (option.player !== null) {
                        {{ 'CHECK_IN-IMPORT_DIALOG-FIELD_PLAYER' | translate: { n: option.player } }}:
                      }
                      {{ option.fieldKey | translate }}
                    </option>
                  }
                </select>
              </th>
            }
          </tr>
        </thead>
        <tbody>
          @for (row of preview(); track $index) {
            <tr>
              @for (cell of row; track $index) {
                <td>{{ cell }}</td>
              }
            </tr>
          }
        </tbody>
      </table>
    </div>
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      gap: 12px;
    }
    .table-box {
      overflow: auto;
      max-height: 50vh;
    }
    table {
      border-collapse: collapse;
    }
    th,
    td {
      padding: 4px 8px;
      text-align: left;
      white-space: nowrap;
    }
    .header-cells th {
      color: var(--foreground-fg-muted);
      font-weight: normal;
    }
    td {
      border-top: 1px solid var(--foreground-fg-lines-darker);
    }
    /* The selects and the box in the kit's look: rounded, themed, the accent when chosen. */
    .header-box {
      display: inline-flex;
      align-items: center;
      gap: 8px;
      cursor: pointer;
    }
    .header-box input {
      width: 18px;
      height: 18px;
      margin: 0;
      accent-color: var(--accent-primary);
      cursor: pointer;
    }
    select {
      min-width: 140px;
      height: 32px;
      padding: 0 28px 0 10px;
      border: 1px solid var(--foreground-fg-lines-darker, #bbb);
      border-radius: 8px;
      background: var(--background-bg-cards, #fff)
        url("data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='10' height='6'%3E%3Cpath d='M0 0l5 6 5-6z' fill='%23888'/%3E%3C/svg%3E")
        no-repeat right 10px center;
      color: inherit;
      font: 500 14px var(--font-default, inherit);
      appearance: none;
      cursor: pointer;
    }
    select:focus-visible {
      outline: 2px solid var(--accent-secondary);
      outline-offset: 1px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CsvColumnMappingComponent {
  readonly table = input.required<ImportTable>();
  readonly mapping = input.required<ColumnMapping>();
  readonly hasHeader = input(false);
  readonly numPlayersPerTeam = input(2);
  readonly mappingChange = output<ColumnMapping>();
  readonly hasHeaderChange = output<boolean>();

  protected readonly options = computed(() => mappingOptions(this.numPlayersPerTeam(), this.mapping()));
  protected readonly values = computed(() => this.mapping().map(mappingValue));
  protected readonly preview = computed(() =>
    this.table().rows.slice(this.hasHeader() ? 1 : 0, (this.hasHeader() ? 1 : 0) + PREVIEW_ROWS),
  );

  protected onChange(column: number, value: string): void {
    this.mappingChange.emit(changeMapping(this.mapping(), column, value));
  }
}
