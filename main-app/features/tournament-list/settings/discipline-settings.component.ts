import { ChangeDetectionStrategy, Component, DestroyRef, computed, inject, signal } from '@angular/core';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { Subscription, map, startWith } from 'rxjs';

import { lookupModeConfig, type EngineRecord, type ModeConfig, type TournamentModeId } from '@zel/engine';

import { AppConfigService, type AppModeConfig } from '../../../shell';
import { ZelFloatingSideMenu, disciplineDisplayName, type SideMenuSection } from '../../../ui-kit';
import type { EntryTypeOption } from '../setup/entry-type-options';
import { TournamentSetupForm, type DisciplineForm } from '../setup/tournament-setup-form';
import { DisciplineOptionsComponent } from './discipline-options.component';
import { ModeSelectorComponent } from './mode-selector.component';

/** The disciplines of the tournament, each with its mode and options. */
@Component({
  selector: 'app-discipline-settings',
  imports: [TranslatePipe, ZelFloatingSideMenu, DisciplineOptionsComponent, ModeSelectorComponent],
  template: `
    <div class="discipline-settings" [class.with-menu]="multiDiscipline()">
      @if (multiDiscipline()) {
        <zel-floating-side-menu
          class="side-menu"
          data-testid="discipline-menu"
          [sections]="sections()"
          [selectedItemId]="'' + selectedIndex()"
          newButtonLabel="TOURNAMENT_SETUP-SIDE_MENU-ADD_DISCIPLINE"
          newButtonIcon="add"
          (itemSelected)="changeDiscipline(+$event)"
          (newClicked)="addDiscipline()"
        />
      }
      <div class="content">
        @if (current(); as form) {
          @if (!mode()) {
            <h2 data-testid="mode-selector-headline">
              @if (multiDiscipline()) {
                {{
                  'TOURNAMENT_SETUP-FORM_HEADLINE-MODE_SELECTOR_MULTI' | translate: { name: form.controls.name.value }
                }}
              } @else {
                {{ 'TOURNAMENT_SETUP-FORM_HEADLINE-MODE_SELECTOR_SINGLE' | translate }}
              }
            </h2>
            <app-mode-selector (modeSelected)="selectMode($event.name)" />
          } @else {
            <app-discipline-options
              [form]="form"
              [entryTypeOptions]="entryTypeOptions()"
              [multiDiscipline]="multiDiscipline()"
              [removeEnabled]="count() > 1"
              [supportsPreDrawMatches]="!!modeConfig()?.supportsPreDraw && !!modeConfig()?.userDefinedPreDraw"
              [supportsPairingStyle]="!!modeConfig()?.supportsPairingStyle"
              [supportsByeRating]="!!modeConfig()?.supportsByeRating"
              [supportsRandomizeEntries]="!!modeConfig()?.supportsRandomizeEntries"
              [supportsTriples]="!!appModeConfig()?.supportsTriples"
              [supportsPreventByes]="!!appModeConfig()?.supportsPreventByes"
              [preRegistrationEnabled]="preRegistration()"
              (removeClicked)="removeCurrentDiscipline()"
              (changeModeClicked)="changeMode()"
            />
          }
        }
      </div>
    </div>
  `,
  styles: `
    .discipline-settings {
      display: flex;
      gap: 24px;
      align-items: flex-start;
    }
    .side-menu {
      position: sticky;
      top: 0;
      width: 240px;
      flex: none;
    }
    .content {
      flex: 1;
      min-width: 0;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DisciplineSettingsComponent {
  private readonly setup = inject(TournamentSetupForm);
  private readonly config = inject(AppConfigService);
  private readonly translate = inject(TranslateService);

  readonly selectedIndex = signal(0);
  protected readonly sections = signal<SideMenuSection[]>([]);
  protected readonly count = signal(0);
  protected readonly current = signal<DisciplineForm | undefined>(undefined);
  protected readonly mode = signal<TournamentModeId | null>(null);
  protected readonly entryTypeOptions = signal<EntryTypeOption[]>([]);
  protected readonly modeConfig = signal<ModeConfig | undefined>(undefined);
  protected readonly appModeConfig = signal<AppModeConfig | undefined>(undefined);
  protected readonly multiDiscipline = signal(false);
  protected readonly preRegistration = signal(false);
  protected readonly hasMenu = computed(() => this.multiDiscipline());

  private currentSubscription = new Subscription();

  constructor() {
    const info = this.setup.infoForm.controls;
    const subscriptions = new Subscription();
    subscriptions.add(
      info.multiDisciplineTournament.valueChanges
        .pipe(startWith(info.multiDisciplineTournament.value))
        .subscribe((on) => this.multiDiscipline.set(on)),
    );
    subscriptions.add(
      info.preRegistration.valueChanges
        .pipe(startWith(info.preRegistration.value))
        .subscribe((on) => this.preRegistration.set(on)),
    );
    let known = this.setup.disciplines.controls.slice();
    this.rebuildSections();
    this.changeDiscipline(0);
    subscriptions.add(
      this.setup.disciplines.valueChanges.subscribe(() => {
        const now = this.setup.disciplines.controls;
        if (now.length === known.length && now.every((f, i) => f === known[i])) return;
        known = now.slice();
        this.rebuildSections();
        this.changeDiscipline(Math.min(this.selectedIndex(), Math.max(0, now.length - 1)), true);
      }),
    );
    inject(DestroyRef).onDestroy(() => {
      subscriptions.unsubscribe();
      this.currentSubscription.unsubscribe();
    });
  }

  /** Selects the discipline at the index; an index outside the list is ignored. */
  changeDiscipline(index: number, force = false): void {
    const form = this.setup.disciplines.at(index);
    if (!form || !Number.isInteger(index) || index < 0) return;
    if (!force && this.current() === form && this.selectedIndex() === index) return;
    this.selectedIndex.set(index);
    this.current.set(form);
    this.currentSubscription.unsubscribe();
    this.currentSubscription = form.controls.mode.valueChanges
      .pipe(startWith(form.controls.mode.value))
      .subscribe((mode) => this.loadMode(mode));
  }

  /** Sets the selected discipline's mode, flagged as changed. */
  selectMode(mode: string): void {
    const form = this.current();
    if (!form) return;
    form.controls.mode.setValue(mode as TournamentModeId);
    form.controls.mode.markAsDirty();
    form.markAsDirty();
  }

  /** A new discipline with the default names; it takes the last discipline's options and entry type, not its mode. */
  addDiscipline(): void {
    const count = this.setup.disciplines.length;
    const num = count + 1;
    const name = this.translate.instant('TOURNAMENT_SETUP-DEFAULT_DISCIPLINE_NAME', { num });
    const shortName = this.translate.instant('TOURNAMENT_SETUP-DEFAULT_DISCIPLINE_SHORT_NAME', { num });
    const last = this.setup.disciplines.at(count - 1);
    let options: EngineRecord | undefined;
    let entryType: DisciplineForm['controls']['entryType']['value'] | undefined;
    if (last) {
      options = this.setup.convertToStageOptions(last);
      entryType = last.controls.entryType.value;
    }
    const form = this.setup.addDiscipline(name, shortName, options, entryType);
    form.markAsDirty();
    this.rebuildSections();
    this.changeDiscipline(this.setup.disciplines.length - 1, true);
  }

  removeCurrentDiscipline(): void {
    const index = this.selectedIndex();
    this.setup.removeDiscipline(index);
    this.rebuildSections();
    this.changeDiscipline(Math.max(0, index - 1), true);
  }

  /** Clears the mode: the mode selector comes back. */
  changeMode(): void {
    const form = this.current();
    if (!form) return;
    form.controls.mode.setValue(null);
    form.controls.mode.markAsDirty();
  }

  private loadMode(mode: TournamentModeId | null): void {
    this.mode.set(mode);
    this.entryTypeOptions.set(this.setup.getEntryTypeOptions(mode));
    this.modeConfig.set(mode ? lookupModeConfig(mode) : undefined);
    this.appModeConfig.set(mode ? this.config.getModeConfig(mode) : undefined);
  }

  private rebuildSections(): void {
    const forms = this.setup.disciplines.controls;
    this.count.set(forms.length);
    this.sections.set([
      {
        name: 'TOURNAMENT_SETUP-SIDE_MENU_SECTION-DISCIPLINES',
        items: forms.map((form, i) => ({
          id: String(i),
          name: form.valueChanges.pipe(
            startWith(null),
            map(() => disciplineDisplayName(form.getRawValue())),
          ),
        })),
      },
    ]);
  }
}
