import { NgComponentOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, DestroyRef, computed, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { FormControl, FormGroup, ReactiveFormsModule, Validators } from '@angular/forms';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { Subscription, firstValueFrom, map } from 'rxjs';

import { AppLogger, type EntryId } from '@zel/engine';

import { ResultPageSlugReader, ZelHeaderComponent } from '../../../shell';
import { TournamentService } from '../../../storage';
import {
  SnackBarService,
  ZelAutocomplete,
  ZelButton,
  ZelHeaderActions,
  ZelTextField,
  ZelTextarea,
  type AutocompleteOption,
} from '../../../ui-kit';
import { EntriesPagePort } from '../entries/entries-page.port';
import {
  ALL_RECIPIENTS,
  MESSAGE_TEXT_LENGTH,
  MESSAGE_TITLE_LENGTH,
  recipientIds,
  stageForAll,
  stageForEntry,
} from './messages';
import { MessagesBackendService } from './messages-backend.service';

/** A short message (title and text) to one participant or to all, through the online service. */
@Component({
  selector: 'app-messages',
  imports: [
    NgComponentOutlet,
    ReactiveFormsModule,
    TranslatePipe,
    ZelAutocomplete,
    ZelButton,
    ZelHeaderActions,
    ZelHeaderComponent,
    ZelTextField,
    ZelTextarea,
  ],
  template: `
    <zel-header headline="TOURNAMENT-HEADER-MESSAGES">
      <zel-header-actions>
        @if (menu; as m) {
          <ng-container *ngComponentOutlet="m; inputs: { backToPreRegistration: null }" />
        }
      </zel-header-actions>
      <div class="messages-page">
        <h2>{{ 'TOURNAMENT-FORM_HEADLINE-SEND_MESSAGE' | translate }}</h2>
        <form class="message-form" [formGroup]="form">
          <zel-autocomplete
            class="wide recipient"
            formControlName="recipient"
            label="TOURNAMENT-FORM_SELECT_LABEL-RECIPIENT"
            [options]="recipients()"
          />
          <zel-text-field
            class="wide title"
            formControlName="title"
            label="TOURNAMENT-FORM_INPUT-SUBJECT"
            [maxlength]="titleLength.max"
          />
          <zel-textarea
            class="wide message"
            formControlName="message"
            label="TOURNAMENT-FORM_TEXTAREA-MESSAGE"
            [minRows]="8"
            [maxRows]="12"
            [maxlength]="textLength.max"
          />
          <zel-button
            class="send"
            appearance="primary"
            color="primary"
            label="TOURNAMENT-BUTTON-SEND_MESSAGE"
            [disabled]="sending() || !valid()"
            (click)="sendMessage()"
          />
        </form>
      </div>
    </zel-header>
  `,
  styles: `
    .messages-page {
      max-width: 600px;
      margin: 0 auto;
      padding: 24px 16px;
    }
    .message-form {
      display: flex;
      flex-direction: column;
      gap: 8px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class MessagesComponent {
  private readonly log = AppLogger.get('MessagesComponent');
  private readonly tournaments = inject(TournamentService);
  private readonly backend = inject(MessagesBackendService);
  private readonly slugReader = inject(ResultPageSlugReader);
  private readonly snackBar = inject(SnackBarService);
  private readonly translate = inject(TranslateService);
  protected readonly menu = inject(EntriesPagePort).overflowMenu;

  protected readonly titleLength = MESSAGE_TITLE_LENGTH;
  protected readonly textLength = MESSAGE_TEXT_LENGTH;
  readonly form = new FormGroup({
    recipient: new FormControl<string>('', { nonNullable: true, validators: [Validators.required] }),
    title: new FormControl<string>(this.translate.instant('TOURNAMENT-FORM_DEFAULT-MESSAGE_TITLE') as string, {
      nonNullable: true,
      validators: [
        Validators.required,
        Validators.minLength(MESSAGE_TITLE_LENGTH.min),
        Validators.maxLength(MESSAGE_TITLE_LENGTH.max),
      ],
    }),
    message: new FormControl<string>('', {
      nonNullable: true,
      validators: [
        Validators.required,
        Validators.minLength(MESSAGE_TEXT_LENGTH.min),
        Validators.maxLength(MESSAGE_TEXT_LENGTH.max),
      ],
    }),
  });
  protected readonly sending = signal(false);
  private readonly status = toSignal(this.form.statusChanges, { initialValue: this.form.status });
  protected readonly valid = computed(() => this.status() === 'VALID');

  /** "All" first, then the tournament's entries when the page opened, by name in the locale's order. */
  protected readonly recipients = signal<AutocompleteOption[]>([]);
  private pending: Subscription | null = null;

  constructor() {
    const all = {
      value: ALL_RECIPIENTS,
      label: this.translate.instant('TOURNAMENT-SELECT_OPTION-ALL_RECIPIENTS') as string,
    };
    const collator = new Intl.Collator(this.translate.getCurrentLang() ?? undefined);
    const entries = this.tournaments.reader
      .simpleEntriesByTournament()
      .map((e) => ({ value: e._id, label: e.name }))
      .sort((a, b) => collator.compare(a.label, b.label));
    this.recipients.set([all, ...entries]);
    inject(DestroyRef).onDestroy(() => this.pending?.unsubscribe());
  }

  async sendMessage(): Promise<void> {
    const { recipient, title, message } = this.form.getRawValue();
    if (this.form.invalid || !recipient) return;
    this.sending.set(true);
    const slug = await firstValueFrom(this.slugReader.slug$);
    if (!slug) {
      this.snackBar.errToast('TOURNAMENT-SNACKBAR-NO_LIVE_PAGE_DATA');
      this.sending.set(false);
      return;
    }
    const tournamentId = this.tournaments.tournamentId;
    const reader = this.tournaments.reader;
    let request;
    if (recipient === ALL_RECIPIENTS) {
      request = this.backend.sendMessageToAll(slug, tournamentId, stageForAll(reader, tournamentId), title, message);
    } else {
      const stageId = stageForEntry(reader, tournamentId, recipient as EntryId);
      if (stageId === null) {
        this.snackBar.errToast('TOURNAMENT-SNACKBAR-NO_STAGE_FOR_ENTRY');
        this.sending.set(false);
        return;
      }
      const ids = recipientIds(reader, recipient as EntryId);
      request = this.backend.sendMessageToEntry(slug, tournamentId, stageId, ids, title, message);
    }
    // Leaving the page drops the request.
    this.pending = request.pipe(map(() => true)).subscribe({
      next: () => {
        this.sending.set(false);
        this.form.reset({ recipient: '', title: '', message: '' });
        this.snackBar.toast('TOURNAMENT-SNACKBAR-MESSAGE_SENT');
      },
      error: (error: unknown) => {
        this.sending.set(false);
        this.log.error('Sending the message failed', error);
        const detail = String((error as { message?: unknown } | null)?.message ?? error);
        this.snackBar.errToast('TOURNAMENT-SNACKBAR-MESSAGE_SEND_ERROR', detail);
      },
    });
  }
}
