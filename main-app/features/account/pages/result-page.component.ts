import { ChangeDetectionStrategy, Component, DestroyRef, computed, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { FormControl, FormGroup, ReactiveFormsModule } from '@angular/forms';
import { TranslatePipe } from '@ngx-translate/core';
import { startWith } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { AppConfigService, resultPageAddress, slugify } from '../../../shell';
import { ZelButton, ZelMarkdown, ZelTextField } from '../../../ui-kit';
import {
  ResultPageBackendService,
  ResultPageService,
  pageNameValidator,
  slugExistsValidator,
  slugValidator,
  type ResultPageState,
} from '../result-page';
import { LogoUploadComponent } from './logo-upload.component';

/** The user's public result page: created once with its address name, renamed, and given logos. */
@Component({
  selector: 'app-result-page',
  imports: [LogoUploadComponent, ReactiveFormsModule, TranslatePipe, ZelButton, ZelMarkdown, ZelTextField],
  template: `
    <form [formGroup]="form" (keydown.enter)="saveWebsite()">
      @if (exists()) {
        <a class="page-link" [href]="address()" target="_blank" rel="noopener noreferrer">{{ address() }}</a>
      } @else {
        <zel-markdown class="explanation" text="ACCOUNT-FORM_EXPLANATION-RESULTS_PAGE_WEBSITE" />
        <p class="preview">
          {{ baseUrl }}/
          @if (previewSlug()) {
            <span class="preview-slug">{{ previewSlug() }}</span>
          } @else {
            <span class="preview-placeholder">{{ 'ACCOUNT-FORM_PLACEHOLDER-URL' | translate }}</span>
          }
        </p>
      }
      <zel-text-field
        class="wide slug"
        formControlName="slug"
        label="ACCOUNT-FORM_LABEL-RESULTS_PAGE_SLUG"
        [maxlength]="64"
      />
      @if (!exists()) {
        <zel-markdown class="explanation" text="ACCOUNT-FORM_EXPLANATION-RESULTS_PAGE_WEBSITE_NAME" />
      }
      <zel-text-field
        class="wide name"
        formControlName="name"
        label="ACCOUNT-FORM_LABEL-RESULTS_PAGE_WEBSITE_NAME"
        [maxlength]="100"
      />
      <zel-button
        class="save"
        appearance="primary"
        color="primary"
        [label]="exists() ? 'ACCOUNT-FORM_BTN-RESULTS_PAGE_UPDATE_NAME' : 'ACCOUNT-FORM_BTN-RESULTS_PAGE_SAVE'"
        [disabled]="!saveable()"
        (click)="saveWebsite()"
      />
    </form>
    @if (exists()) {
      <section class="logos">
        <h2>{{ 'ACCOUNT-FORM_HEADER-UPLOAD_LOGO' | translate }}</h2>
        <zel-markdown class="explanation" text="ACCOUNT-FORM_EXPLANATION-UPLOAD_LOGO" />
        <mv-logo-upload themeId="light" [theme]="state().themes.light" />
        <mv-logo-upload themeId="dark" [theme]="state().themes.dark" />
        <zel-markdown class="formats" text="ACCOUNT-FORM_EXPLANATION-UPLOAD_FORMATS" />
      </section>
    }
  `,
  styles: `
    :host {
      display: block;
      max-width: 600px;
      margin: 0 auto;
    }
    form {
      display: flex;
      flex-direction: column;
      gap: 8px;
    }
    .preview {
      font-family: var(--font-mono, monospace);
      word-break: break-all;
    }
    .preview-placeholder {
      opacity: 0.6;
    }
    .page-link {
      font-weight: 600;
      word-break: break-all;
      margin-bottom: 8px;
    }
    .logos {
      margin-top: 32px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ResultPageComponent {
  private readonly log = AppLogger.get('ResultsPageComponent');
  private readonly resultPage = inject(ResultPageService);
  private readonly backend = inject(ResultPageBackendService);

  protected readonly baseUrl = inject(AppConfigService).getLiveResultsUrl();
  readonly form = new FormGroup({
    slug: new FormControl('', {
      nonNullable: true,
      validators: [slugValidator],
      asyncValidators: [slugExistsValidator((slug) => this.backend.checkSlug(slug))],
    }),
    name: new FormControl('', { nonNullable: true, validators: [pageNameValidator] }),
  });
  protected readonly state = this.resultPage.state;
  protected readonly exists = computed(() => this.state()._id !== '');
  protected readonly address = computed(() => resultPageAddress(this.baseUrl, this.state().slug));
  private readonly slugText = toSignal(this.form.controls.slug.valueChanges.pipe(startWith('')), { initialValue: '' });
  protected readonly previewSlug = computed(() => slugify(this.slugText()));
  private readonly formStatus = toSignal(this.form.statusChanges, { initialValue: this.form.status });
  private readonly saving = signal(false);
  protected readonly saveable = computed(() => {
    this.formStatus();
    const { slug, name } = this.form.controls;
    const slugOk = this.exists() || slug.valid;
    return this.state().loaded && !this.saving() && slugOk && name.valid;
  });

  constructor() {
    const subscription = this.resultPage.state$.subscribe((state) => this.apply(state));
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  /** The fields as the state says: disabled before the answer, the address fixed once the page exists. */
  private apply(state: ResultPageState): void {
    const { slug, name } = this.form.controls;
    this.saving.set(false);
    if (!state.loaded) {
      this.form.reset({ slug: '', name: '' });
      this.form.disable();
      return;
    }
    this.form.reset({ slug: state.slug, name: state.name });
    if (state._id) {
      slug.disable();
      name.enable();
    } else this.form.enable();
  }

  async saveWebsite(): Promise<void> {
    const create = !this.exists();
    this.log.info('saveWebsite(' + create + ')');
    if (!this.saveable()) return;
    const { slug, name } = this.form.getRawValue();
    this.saving.set(true);
    this.form.disable();
    let saved = false;
    try {
      if (create) {
        this.log.info('createWebsite()');
        saved = await this.resultPage.create(slugify(slug), name.trim());
      } else {
        this.log.info('updateWebsite()');
        saved = await this.resultPage.update(name.trim());
      }
    } catch {
      // The toast told the user; the form takes changes again.
    }
    if (saved) return;
    this.saving.set(false);
    if (create) this.form.enable();
    else this.form.controls.name.enable();
  }
}
