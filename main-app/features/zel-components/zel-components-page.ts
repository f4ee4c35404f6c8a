import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { FormControl, ReactiveFormsModule, Validators } from '@angular/forms';
import { MatDialog } from '@angular/material/dialog';
import { MatMenuModule } from '@angular/material/menu';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { of } from 'rxjs';

import {
  ContextMenuService,
  DropdownItem,
  RadioOption,
  SelectOption,
  SideSelectorItem,
  SnackBarService,
  SwitcherItem,
  ThemePort,
  ZelAccordion,
  ZelAutocomplete,
  ZelBucketBadge,
  ZelButton,
  ZelButtonBar,
  ZelCard,
  ZelCheckbox,
  ZelCircleModeIcon,
  ZelClickOutside,
  ZelColorCircle,
  ZelConfirmationDialog,
  ZelCounterBadge,
  ZelCounterHeadline,
  ZelDatePipe,
  ZelDatepicker,
  ZelDecisionSelect,
  ZelDecisionSelectItem,
  ZelDropdownButton,
  ZelDuration,
  ZelFloatingSideMenu,
  ZelFormArea,
  ZelFormRow,
  ZelGroupName,
  ZelHiddenDevContainer,
  ZelHighlightAnimation,
  ZelHorizontalScroll,
  ZelIcon,
  ZelIconButton,
  ZelImage,
  ZelInfoBox,
  ZelLinkButton,
  ZelLmsLives,
  ZelMarkdown,
  ZelMenuTriggerOpen,
  ZelModeIcon,
  ZelNumberDropdownButton,
  ZelNumberSelect,
  ZelProgressBar,
  ZelRadioGroup,
  ZelRoundName,
  ZelScrollContainer,
  ZelScrollbar,
  ZelSelect,
  ZelSidebarAccordion,
  ZelSlideToggle,
  ZelSlimeyPointsSelector,
  ZelSlimeySelector,
  ZelSnackBar,
  ZelStarRating,
  ZelStateTag,
  ZelSwitcher,
  ZelTab,
  ZelTabs,
  ZelTextField,
  ZelTextarea,
  ZelThemeImage,
  ZelViewSwitcher,
  ZelWindowTab,
  ZelWindowTabs,
  customIconTable,
  entryHighlightColors,
} from '../../ui-kit';
import { DemoContextMenu, DemoDialog } from './demo-parts';

const MODES = ['swiss', 'round_robin', 'elimination', 'last_one_standing'];

/** The UI kit's demonstration page: every component in its main states. */
@Component({
  selector: 'mv-zel-components',
  imports: [
    ReactiveFormsModule,
    MatMenuModule,
    TranslatePipe,
    ZelAccordion,
    ZelAutocomplete,
    ZelBucketBadge,
    ZelButton,
    ZelButtonBar,
    ZelCard,
    ZelCheckbox,
    ZelCircleModeIcon,
    ZelClickOutside,
    ZelColorCircle,
    ZelCounterBadge,
    ZelCounterHeadline,
    ZelDatePipe,
    ZelDatepicker,
    ZelDecisionSelect,
    ZelDecisionSelectItem,
    ZelDropdownButton,
    ZelDuration,
    ZelFloatingSideMenu,
    ZelFormArea,
    ZelFormRow,
    ZelGroupName,
    ZelHiddenDevContainer,
    ZelHighlightAnimation,
    ZelHorizontalScroll,
    ZelIcon,
    ZelIconButton,
    ZelImage,
    ZelInfoBox,
    ZelLinkButton,
    ZelLmsLives,
    ZelMarkdown,
    ZelMenuTriggerOpen,
    ZelModeIcon,
    ZelNumberDropdownButton,
    ZelNumberSelect,
    ZelProgressBar,
    ZelRadioGroup,
    ZelRoundName,
    ZelScrollContainer,
    ZelScrollbar,
    ZelSelect,
    ZelSidebarAccordion,
    ZelSlideToggle,
    ZelSlimeyPointsSelector,
    ZelSlimeySelector,
    ZelSnackBar,
    ZelStarRating,
    ZelStateTag,
    ZelSwitcher,
    ZelTab,
    ZelTabs,
    ZelTextField,
    ZelTextarea,
    ZelThemeImage,
    ZelViewSwitcher,
    ZelWindowTab,
    ZelWindowTabs,
  ],
  templateUrl: './zel-components-page.html',
  styleUrl: './zel-components-page.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelComponentsPage {
  private readonly snackBar = inject(SnackBarService);
  private readonly dialog = inject(MatDialog);
  private readonly contextMenu = inject(ContextMenuService);
  private readonly theme = inject(ThemePort);
  private readonly translate = inject(TranslateService);

  // ---- page settings ----
  readonly dark = new FormControl(false, { nonNullable: true });
  readonly language = new FormControl<unknown>('en');
  readonly languages: SelectOption[] = [
    { value: 'en', label: 'English' },
    { value: 'de', label: 'Deutsch / German' },
  ];
  readonly disabledControls = new FormControl(false, { nonNullable: true });

  // ---- buttons ----
  readonly appearances = ['primary', 'secondary', 'tertiary'] as const;
  readonly colors = ['primary', 'secondary', 'tertiary', 'error', 'text'] as const;
  readonly sizes = ['large', 'medium', 'small'] as const;
  readonly customIcons = Object.keys(customIconTable);
  readonly fontIcons = ['home', 'settings', 'campaign', 'pause_circle', 'payments', 'warning'];
  readonly paletteColors = entryHighlightColors;
  readonly clicks = signal(0);
  readonly lastEvent = signal('');

  // ---- form controls ----
  readonly name = new FormControl('', { validators: [Validators.required, Validators.maxLength(20)] });
  readonly slug = new FormControl('my tournament?#', {
    validators: [(c) => (/[?#]/.test(String(c.value)) ? { slugInvalidCharacters: { chars: '?#' } } : null)],
  });
  readonly email = new FormControl('', { validators: [Validators.email] });
  readonly notes = new FormControl('', { validators: [Validators.minLength(5)] });
  readonly date = new FormControl<Date | null>(new Date(2026, 2, 1));
  readonly check = new FormControl(true);
  readonly radio = new FormControl<unknown>('swiss');
  readonly radioOptions: RadioOption[] = [
    { label: 'COMMON-MODES-swiss', value: 'swiss' },
    {
      label: 'COMMON-MODES-elimination',
      value: 'elimination',
      explanation: 'COMMON-MODES-round_robin',
      additionalElement: true,
    },
  ];
  readonly toggle = new FormControl(true);
  readonly rating = new FormControl<number | null>(3.5);
  readonly ratingValue = toSignal(this.rating.valueChanges, { initialValue: this.rating.value });

  // ---- selects ----
  readonly mode = new FormControl<unknown>('swiss', { validators: [Validators.required] });
  readonly modeOptions: SelectOption[] = [
    { value: 'swiss', label: 'COMMON-MODES-swiss' },
    { value: 'elimination', label: 'COMMON-MODES-elimination', description: 'COMMON-MODES-double_elimination' },
    { value: 'whist', label: 'COMMON-MODES-whist' },
  ];
  readonly modeValue = toSignal(this.mode.valueChanges, { initialValue: this.mode.value });
  readonly points = new FormControl<number | null>(0);
  readonly pointsValue = toSignal(this.points.valueChanges, { initialValue: this.points.value });
  readonly tables = new FormControl<number | null>(4);
  readonly tablesLabel = (n: number) => `${n} × 2`;
  readonly player = new FormControl<string | null>(null);
  readonly players = [
    { label: 'Anna Meyer', value: 'p1' },
    { label: 'Ben Schulz', value: 'p2' },
    { label: 'Carla Rossi', value: 'p3' },
  ];
  readonly playerValue = toSignal(this.player.valueChanges, { initialValue: this.player.value });
  readonly barValues = [
    { name: 'COMMON-MODES-swiss' },
    { name: 'COMMON-MODES-rounds' },
    { name: 'COMMON-MODES-whist' },
  ];
  readonly barSelected = signal(this.barValues[1]);
  readonly viewItems: SwitcherItem[] = [
    { value: 'default', icon: 'am-view_default' },
    { value: 'noheader', icon: 'am-view_noheader' },
    { value: 'list', icon: 'list_view' },
  ];
  readonly view = signal<unknown>('default');
  readonly switcherControl = new FormControl<unknown>('list');
  readonly decision = new FormControl<unknown>(null);
  readonly decisionValue = toSignal(this.decision.valueChanges, { initialValue: this.decision.value });
  readonly sideItems: SideSelectorItem[] = [
    { label: 'Anna', value: 'left' },
    { label: 'Draw', value: 'draw' },
    { label: 'Ben', value: 'right' },
  ];
  readonly side = signal<unknown>('left');
  readonly setPoints = signal<number | null>(7);

  // ---- menus and tabs ----
  readonly dropdownItems: DropdownItem[] = [
    { label: 'COMMON-BTN-ADD_COURT', value: 'court', icon: 'add' },
    { label: 'COMMON-MODES-swiss', value: 'swiss', icon: 'play_arrow' },
    { label: 'COMMON-MODES-whist', value: 'whist', icon: 'settings' },
  ];
  readonly sideSections = [
    {
      name: 'COMMON-QUALIFICATION',
      items: [
        { id: 's1', name: of('Screen 1') },
        { id: 's2', name: of('Screen 2') },
      ],
    },
    { name: 'COMMON-MODES-elimination', items: [{ id: 's3', name: of('Bracket') }] },
  ];
  readonly sideSelected = signal<string | undefined>('s1');
  readonly tab = signal(0);
  readonly windowTab = signal(1);
  readonly windowTabs = signal(['Singles', 'Doubles', 'DYP', 'Monster DYP', 'Mixed', 'Seniors']);

  // ---- layout, time, widgets ----
  readonly now = Date.now();
  readonly startedMinuteAgo = new Date(this.now - 61_000).toISOString();
  readonly startedDaysAgo = this.now - (2 * 86400 + 180) * 1000;
  readonly startedInFuture = this.now + 20_000;
  readonly highlightStart = signal(Date.now());
  readonly manyDurations = signal(false);
  readonly durationIds = Array.from({ length: 200 }, (_, i) => i);
  readonly counter = signal<number | string>('3 + 4');
  readonly progress = signal(40);
  readonly lives = signal(2);
  readonly states = ['planned', 'pre-registration', 'check-in', 'ready', 'running', 'finished', 'cancelled'];
  readonly modes = MODES;
  readonly outsideClicks = signal(0);
  readonly scrollRows = Array.from({ length: 30 }, (_, i) => `Match ${i + 1}`);
  readonly markdownUnsafe =
    'Safe **bold** and [a link](https://example.org "Example")\nnext line <script>window.__zelHacked = true</script>' +
    '<img src="x.png" onerror="window.__zelHacked = true"> [bad](javascript:window.__zelHacked=true)';
  readonly confirmationResult = signal('');
  readonly dialogResult = signal('');

  readonly darkValue = toSignal(this.dark.valueChanges, { initialValue: false });
  readonly title = computed(() => (this.darkValue() ? 'dark' : 'light'));

  constructor() {
    this.dark.valueChanges.subscribe((dark) => this.theme.setDarkMode(dark));
    this.language.valueChanges.subscribe((lang) => {
      if (typeof lang === 'string') this.translate.use(lang);
    });
    this.disabledControls.valueChanges.subscribe((disabled) => {
      for (const control of [
        this.name,
        this.notes,
        this.date,
        this.check,
        this.radio,
        this.toggle,
        this.rating,
        this.mode,
        this.points,
      ]) {
        if (disabled) control.disable();
        else control.enable();
      }
    });
  }

  toast(): void {
    this.snackBar.toast('COMMON-TOURNAMENT_STATE-finished');
  }

  errorToast(): void {
    this.snackBar.errToast('ZEL_CORE-ERROR-LATE_CHECK_IN_NOT_POSSIBLE', 'Timeout');
  }

  errorToastWithAction(): void {
    this.snackBar.errToast('ZEL_CORE-ERROR-NO_NEW_ROUND_POSSIBLE', undefined, {
      action: { label: 'COMMON-RELOAD', onAction: () => this.lastEvent.set('toast action') },
    });
  }

  confirm(): void {
    this.dialog
      .open(ZelConfirmationDialog, {
        data: {
          headline: 'COMMON-NO_PARTNER',
          message: 'COMMON-NOT_MAIN_TAB',
          mainButtonLabel: 'COMMON-BTN-CLOSE',
        },
      })
      .afterClosed()
      .subscribe((result) => this.confirmationResult.set(String(result)));
  }

  openDialog(): void {
    this.dialog
      .open(DemoDialog, { width: '560px', maxHeight: '80vh' })
      .afterClosed()
      .subscribe((result) => this.dialogResult.set(String(result)));
  }

  openContextMenu(event: MouseEvent): void {
    const ref = this.contextMenu.openFromEvent(event, { component: DemoContextMenu, data: { title: 'Anna Meyer' } });
    ref?.instance.picked.subscribe((entry) => {
      this.lastEvent.set(`menu ${entry}`);
      this.contextMenu.close();
    });
  }

  clicked(what: string): void {
    this.clicks.update((n) => n + 1);
    this.lastEvent.set(what);
  }

  restartHighlight(): void {
    this.highlightStart.set(Date.now());
  }
}
