// The problem-report dialog: the description, whether to include the open
// tournament, a preview of what is sent, and the outcome once it is sent.
import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { FormControl, FormGroup, ReactiveFormsModule, Validators } from '@angular/forms';
import { MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';

import { AppLogger } from '@zel/engine';
import {
  SnackBarService,
  ZelButton,
  ZelCheckbox,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelTextarea,
} from '../../ui-kit';
import {
  ErrorReportService,
  ErrorReportTooLargeError,
  type CollectedReport,
  type ErrorReportOutcome,
} from './error-report.service';

export const PREVIEW_LOG_LINES = 200;
export const MIN_DESCRIPTION_LENGTH = 10;

/** The translation key and parameters of the text shown after sending. */
export function outcomeText(
  outcome: ErrorReportOutcome,
  email: string,
): { key: string; params: Record<string, unknown> } {
  switch (outcome.kind) {
    case 'uploaded':
      return outcome.result?.ticketNumber !== undefined
        ? { key: 'ERROR_REPORT-TEXT-SUCCESS', params: { ticketNumber: outcome.result.ticketNumber, email } }
        : { key: 'ERROR_REPORT-TEXT-SUCCESS_NO_TICKET', params: { reportId: outcome.result?.reportId, email } };
    case 'shared':
      return {
        key: outcome.uploadFailed ? 'ERROR_REPORT-TEXT-UPLOAD_FAILED_SHARED' : 'ERROR_REPORT-TEXT-SHARED',
        params: { email },
      };
    default:
      return {
        key: outcome.uploadFailed ? 'ERROR_REPORT-TEXT-UPLOAD_FAILED_DOWNLOADED' : 'ERROR_REPORT-TEXT-DOWNLOADED',
        params: { email },
      };
  }
}

/** The log's line count and its last lines for the preview. */
export function logPreview(logsText: string, shown = PREVIEW_LOG_LINES): { count: number; lines: string } {
  const all = logsText === '' ? [] : logsText.split('\n');
  return { count: all.length, lines: all.slice(-shown).join('\n') };
}

@Component({
  selector: 'app-error-report-dialog',
  imports: [
    ReactiveFormsModule,
    TranslatePipe,
    ZelButton,
    ZelCheckbox,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    ZelTextarea,
  ],
  host: { class: 'app-error-report-dialog' },
  template: `
    <zel-dialog>
      <zel-dialog-header title="ERROR_REPORT-DIALOG_TITLE" (close)="close()" />
      <zel-dialog-content>
        @if (outcome(); as done) {
          <p class="outcome">{{ outcomeKey().key | translate: outcomeKey().params }}</p>
        } @else {
          <form [formGroup]="form" (ngSubmit)="submit()">
            <p class="hint">{{ 'ERROR_REPORT-TEXT-WHAT_IS_SENT' | translate }}</p>
            <zel-textarea
              formControlName="description"
              label="ERROR_REPORT-FORM_LABEL-DESCRIPTION"
              placeholder="ERROR_REPORT-FORM_PLACEHOLDER-DESCRIPTION"
              [minRows]="4"
              [maxRows]="10"
            />
            @if (tournamentOpen) {
              <zel-checkbox
                formControlName="includeTournament"
                label="ERROR_REPORT-FORM_LABEL-INCLUDE_TOURNAMENT"
                explanation="ERROR_REPORT-FORM_EXPLANATION-INCLUDE_TOURNAMENT"
              />
            }
            @if (!loggedIn) {
              <p class="hint not-logged-in">{{ 'ERROR_REPORT-TEXT-NOT_LOGGED_IN' | translate }}</p>
            }
            @if (sending()) {
              <p class="hint sending">{{ 'ERROR_REPORT-TEXT-SENDING' | translate }}</p>
            }
          </form>
          <details class="preview" (toggle)="onToggle($event)">
            <summary>{{ 'ERROR_REPORT-DETAILS-HEADLINE' | translate }}</summary>
            @if (previewState() === 'loading') {
              <p class="loading">{{ 'ERROR_REPORT-DETAILS-LOADING' | translate }}</p>
            } @else if (previewState() === 'error') {
              <p class="error">{{ 'ERROR_REPORT-DETAILS-ERROR' | translate }}</p>
            } @else if (preview(); as data) {
              <h4>{{ 'ERROR_REPORT-DETAILS-DESCRIPTION' | translate }}</h4>
              @if (description()) {
                <pre class="description">{{ description() }}</pre>
              } @else {
                <p class="description-empty">{{ 'ERROR_REPORT-DETAILS-DESCRIPTION_EMPTY' | translate }}</p>
              }
              <h4>{{ 'ERROR_REPORT-DETAILS-ENVIRONMENT' | translate }}</h4>
              <pre class="environment">{{ environmentText() }}</pre>
              <h4>{{ 'ERROR_REPORT-DETAILS-LOGS' | translate }}</h4>
              <p class="logs-info">{{ logsInfo().key | translate: logsInfo().params }}</p>
              <pre class="logs">{{ logs().lines }}</pre>
              @if (data.tournamentDump; as dump) {
                <h4>{{ 'ERROR_REPORT-DETAILS-TOURNAMENT' | translate }}</h4>
                <p class="tournament-info">
                  {{
                    'ERROR_REPORT-DETAILS-TOURNAMENT_INFO'
                      | translate: { name: dump.name, count: dump.transactions.length }
                  }}
                </p>
              }
            }
          </details>
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        @if (outcome()) {
          <zel-button class="close" label="COMMON-BTN-CLOSE" appearance="primary" color="primary" (click)="close()" />
        } @else {
          <zel-button class="cancel" label="COMMON-BTN-CANCEL" [disabled]="sending()" (click)="close()" />
          <zel-button
            class="send"
            [label]="loggedIn ? 'ERROR_REPORT-BTN-SEND' : 'ERROR_REPORT-BTN-DOWNLOAD'"
            appearance="primary"
            color="primary"
            [disabled]="sending()"
            (click)="submit()"
          />
        }
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    :host {
      display: block;
      max-width: 520px;
    }
    .preview pre {
      max-height: 240px;
      overflow: auto;
      white-space: pre-wrap;
      word-break: break-word;
      font-size: 12px;
    }
    .hint {
      opacity: 0.8;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ErrorReportDialogComponent {
  private readonly logger = AppLogger.get('ErrorReportDialogComponent');
  private readonly reports = inject(ErrorReportService);
  private readonly toasts = inject(SnackBarService);
  private readonly dialogRef = inject(MatDialogRef<ErrorReportDialogComponent, ErrorReportOutcome | undefined>, {
    optional: true,
  });

  readonly tournamentOpen = this.reports.currentTournamentId() !== undefined;
  readonly loggedIn = this.reports.isLoggedIn();
  readonly form = new FormGroup({
    description: new FormControl('', {
      nonNullable: true,
      validators: [Validators.required, Validators.minLength(MIN_DESCRIPTION_LENGTH)],
    }),
    includeTournament: new FormControl(true, { nonNullable: true }),
  });

  readonly sending = signal(false);
  readonly outcome = signal<ErrorReportOutcome | undefined>(undefined);
  readonly preview = signal<CollectedReport | undefined>(undefined);
  readonly previewState = signal<'idle' | 'loading' | 'error' | 'ready'>('idle');
  readonly description = toSignal(this.form.controls.description.valueChanges, { initialValue: '' });

  private previewOpen = false;
  private previewRun = 0;

  readonly outcomeKey = computed(() => outcomeText(this.outcome()!, this.reports.supportEmail()));
  readonly environmentText = computed(() => JSON.stringify(this.preview()?.environment ?? {}, null, 2));
  readonly logs = computed(() => logPreview(this.preview()?.logsText ?? ''));
  readonly logsInfo = computed(() => {
    const { count } = this.logs();
    return count > PREVIEW_LOG_LINES
      ? { key: 'ERROR_REPORT-DETAILS-LOGS_INFO_TRUNCATED', params: { count, shown: PREVIEW_LOG_LINES } }
      : { key: 'ERROR_REPORT-DETAILS-LOGS_INFO', params: { count } };
  });

  constructor() {
    this.form.controls.includeTournament.valueChanges.subscribe(() => {
      this.preview.set(undefined);
      this.previewState.set('idle');
      if (this.previewOpen) void this.loadPreview();
    });
  }

  onToggle(event: Event): void {
    this.previewOpen = (event.target as HTMLDetailsElement).open;
    if (this.previewOpen && this.previewState() === 'idle') void this.loadPreview();
  }

  async loadPreview(): Promise<void> {
    const run = ++this.previewRun;
    this.previewState.set('loading');
    try {
      const collected = await this.reports.collect(this.includeTournament());
      if (run !== this.previewRun) return;
      this.preview.set(collected);
      this.previewState.set('ready');
    } catch (error) {
      if (run !== this.previewRun) return;
      this.logger.error('loadPreview() failed', error);
      this.previewState.set('error');
    }
  }

  async submit(): Promise<void> {
    const control = this.form.controls.description;
    control.markAsDirty();
    control.markAsTouched();
    control.updateValueAndValidity();
    if (control.invalid || this.sending()) return;
    this.sending.set(true);
    this.form.disable({ emitEvent: false });
    try {
      this.outcome.set(await this.reports.submit(control.value.trim(), this.includeTournament()));
    } catch (error) {
      this.logger.error('submit() failed', error);
      this.toasts.errToast(
        error instanceof ErrorReportTooLargeError ? 'ERROR_REPORT-ERROR-TOO_LARGE' : 'ERROR_REPORT-ERROR-UPLOAD_FAILED',
      );
      this.form.enable({ emitEvent: false });
    } finally {
      this.sending.set(false);
    }
  }

  close(): void {
    this.dialogRef?.close(this.outcome());
  }

  private includeTournament(): boolean {
    return this.tournamentOpen && this.form.controls.includeTournament.value;
  }
}
