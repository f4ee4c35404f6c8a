import { ChangeDetectionStrategy, Component, ElementRef, inject, input, linkedSignal, output } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelButton, ZelIcon, ZelIconButton } from '../../../ui-kit';

export type TournamentExportFormat = 'SportXML' | 'Export' | 'Dump';

/** The actions of one tournament row: sharing state, delete and export panels. */
@Component({
  selector: 'app-list-item-actions',
  imports: [TranslatePipe, ZelButton, ZelIcon, ZelIconButton],
  host: { '(document:click)': 'clickOutside($event)', '(click)': '$event.stopPropagation()' },
  template: `
    @if (isPublic()) {
      <zel-icon icon="public" data-testid="public" />
    } @else {
      <zel-icon class="muted" icon="public_off" data-testid="public-off" />
    }
    <span class="anchor">
      <zel-icon-button
        icon="delete"
        size="small"
        label="COMMON-BTN-DELETE"
        data-testid="delete"
        (click)="toggle('delete')"
      />
      @if (panel() === 'delete') {
        <div class="panel" data-testid="delete-panel">
          <span>{{ 'Remove ' + tournamentName() + '?' }}</span>
          <zel-icon-button
            icon="delete"
            size="small"
            label="COMMON-BTN-DELETE"
            data-testid="confirm-delete"
            (click)="confirmDelete()"
          />
          <zel-icon-button icon="close" size="small" label="COMMON-BTN-CLOSE" (click)="panel.set(null)" />
        </div>
      }
    </span>
    <span class="anchor">
      <zel-icon-button
        icon="download"
        size="small"
        label="COMMON-BTN-EXPORT"
        data-testid="export"
        (click)="toggle('export')"
      />
      @if (panel() === 'export') {
        <div class="panel column" data-testid="export-panel">
          <h4>{{ 'TOURNAMENT_LIST-HEADLINE-EXPORT_MODAL' | translate: { tournamentName: tournamentName() } }}</h4>
          @for (option of exportOptions; track option.format) {
            <zel-button
              icon="system_update_alt"
              [label]="option.label"
              [attr.data-testid]="'export-' + option.format"
              (click)="export(option.format)"
            />
          }
        </div>
      }
    </span>
  `,
  styles: `
    :host {
      display: inline-flex;
      align-items: center;
      gap: 4px;
    }
    .anchor {
      position: relative;
    }
    .panel {
      position: absolute;
      right: 0;
      top: 100%;
      z-index: 10;
      display: flex;
      align-items: center;
      gap: 8px;
      padding: 8px 12px;
      white-space: nowrap;
      border-radius: 8px;
      background: var(--background-bg-cards);
      box-shadow: 0 2px 12px rgba(0, 0, 0, 0.2);
    }
    .column {
      flex-direction: column;
      align-items: stretch;
    }
    .muted {
      opacity: 0.5;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ListItemActionsComponent {
  readonly tournamentName = input('');
  readonly isPublic = input(false);
  /** The row's tournament: the table reuses row views for other tournaments, and an open panel must not follow. */
  readonly tournamentId = input<string | undefined>(undefined);
  readonly deleteTournament = output<void>();
  readonly exportTournament = output<TournamentExportFormat>();

  protected readonly panel = linkedSignal<string | undefined, 'delete' | 'export' | null>({
    source: this.tournamentId,
    computation: () => null,
  });
  protected readonly exportOptions: Array<{ format: TournamentExportFormat; label: string }> = [
    { format: 'SportXML', label: 'TOURNAMENT_LIST-BTN-EXPORT_SPORT_XML' },
    { format: 'Export', label: 'TOURNAMENT_LIST-BTN-EXPORT' },
    { format: 'Dump', label: 'TOURNAMENT_LIST-BTN-EXPORT_DUMP' },
  ];
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;

  protected toggle(panel: 'delete' | 'export'): void {
    this.panel.update((open) => (open === panel ? null : panel));
  }

  protected confirmDelete(): void {
    this.panel.set(null);
    this.deleteTournament.emit();
  }

  protected export(format: TournamentExportFormat): void {
    this.panel.set(null);
    this.exportTournament.emit(format);
  }

  protected clickOutside(event: MouseEvent): void {
    if (!this.host.contains(event.target as Node)) this.panel.set(null);
  }
}
