import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  Directive,
  EnvironmentInjector,
  InjectionToken,
  Injector,
  type Provider,
  type Signal,
  TemplateRef,
  type Type,
  ViewContainerRef,
  computed,
  createComponent,
  inject,
  input,
  reflectComponentType,
} from '@angular/core';
import { TranslateService } from '@ngx-translate/core';

import { safeInstant } from '../forms/safe-instant';
import { DEFAULT_ROUND_NAME_KEY, RoundNameParts, translateRoundName } from './names';

/** A round's translated name. */
@Component({
  selector: 'zel-round-name',
  host: { class: 'zel-round-name' },
  template: '{{ name() }}',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelRoundName {
  readonly round = input.required<RoundNameParts>();
  readonly short = input(false);
  readonly defaultKey = input(DEFAULT_ROUND_NAME_KEY);
  private readonly translate = inject(TranslateService);
  protected readonly name = computed(() =>
    translateRoundName(this.translate, this.round(), { short: this.short(), defaultKey: this.defaultKey() }),
  );
}

export interface GroupNameParts {
  name?: string | null;
  order: number;
}

/** A group's translated name, else "Group {index}". */
@Component({
  selector: 'zel-group-name',
  host: { class: 'zel-group-name' },
  template: '{{ name() }}',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelGroupName {
  readonly group = input.required<GroupNameParts>();
  private readonly translate = inject(TranslateService);
  protected readonly name = computed(() => {
    const group = this.group();
    return group.name
      ? safeInstant(this.translate, group.name)
      : safeInstant(this.translate, 'COMMON-TOURNAMENT-GROUP_NAME', { index: group.order + 1 });
  });
}

/** The ids a drawn name stands for: an entry id, the ids of one side (empty places null), or nothing yet. */
export type EntryNameIds = string | ReadonlyArray<string | null | undefined> | null | undefined;

/** What the window's entry-name template is given for one drawn name: the inputs of its placeholder. */
export interface EntryNameInputs {
  readonly entryId: Signal<EntryNameIds>;
  readonly vertical: Signal<boolean>;
  readonly align: Signal<'left' | 'right'>;
  readonly entryFeeEnabled: Signal<boolean>;
  readonly disciplineId: Signal<string | undefined>;
  readonly match: Signal<unknown>;
  /** Where the name stands: what a template drawing it without a component injects from. */
  readonly injector: Injector;
}

export interface EntryNameContext {
  $implicit: EntryNameInputs;
}

/**
 * Marks the template with which a window draws every entry name; `let-name` is given the name's
 * inputs (signals). Services injected inside it come from where the name stands.
 */
@Directive({ selector: 'ng-template[zelEntryNameTemplate]' })
export class ZelEntryNameTemplate {
  readonly template = inject<TemplateRef<EntryNameContext>>(TemplateRef);

  static ngTemplateContextGuard(_dir: ZelEntryNameTemplate, _context: unknown): _context is EntryNameContext {
    return true;
  }
}

/** A component whose view holds the window's entry-name template. */
export interface EntryNameTemplateHost {
  readonly nameTemplate: Signal<ZelEntryNameTemplate>;
}

/** Loads the component that holds the window's entry-name template. */
export type EntryNameLoader = () => Promise<Type<EntryNameTemplateHost>>;

/**
 * The window's entry-name template, taken from its host component: made on the first name drawn,
 * kept as long as the injector that provides it.
 */
class EntryNameTemplates {
  private template: TemplateRef<EntryNameContext> | undefined;
  /** One load for every placeholder drawn before it has arrived; a failed one is tried again by the next. */
  private loading: Promise<TemplateRef<EntryNameContext> | undefined> | undefined;

  constructor(
    private readonly source: Type<EntryNameTemplateHost> | EntryNameLoader,
    private readonly injector: EnvironmentInjector,
    private readonly destroyRef: DestroyRef,
  ) {}

  /** The template: at once when it is there, else the load that brings it. */
  get(): TemplateRef<EntryNameContext> | Promise<TemplateRef<EntryNameContext> | undefined> {
    if (this.template) return this.template;
    if (reflectComponentType(this.source as Type<EntryNameTemplateHost>))
      return this.made(this.source as Type<EntryNameTemplateHost>);
    // A host that loads but cannot be made counts as a failed load too: the next name tries again.
    this.loading ??= (this.source as EntryNameLoader)()
      .then((host) => this.made(host))
      .catch((error: unknown) => {
        this.loading = undefined;
        console.error('The entry-name template did not load', error);
        return undefined;
      });
    return this.loading;
  }

  private made(host: Type<EntryNameTemplateHost>): TemplateRef<EntryNameContext> {
    const ref = createComponent(host, { environmentInjector: this.injector });
    this.destroyRef.onDestroy(() => ref.destroy());
    ref.changeDetectorRef.detectChanges();
    this.template = ref.instance.nameTemplate().template;
    return this.template;
  }
}

const ENTRY_NAME_TEMPLATES = new InjectionToken<EntryNameTemplates>('EntryNameTemplates');

/**
 * Provides the window's entry names: the component holding their template, or a loader that
 * fetches it on first use (the names then appear once it has arrived). Each injector that
 * provides them makes its own.
 */
export function provideEntryNameTemplate(source: Type<EntryNameTemplateHost> | EntryNameLoader): Provider {
  return {
    provide: ENTRY_NAME_TEMPLATES,
    useFactory: () => new EntryNameTemplates(source, inject(EnvironmentInjector), inject(DestroyRef)),
  };
}

/**
 * Draws an entry name with the template this window provides, without depending on it. The name's
 * nodes follow the placeholder's element.
 */
@Component({
  selector: 'zel-entry-name-placeholder',
  host: { class: 'zel-entry-name-placeholder' },
  template: '',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelEntryNamePlaceholder implements EntryNameInputs {
  readonly entryId = input.required<EntryNameIds>();
  readonly vertical = input(false);
  readonly align = input<'left' | 'right'>('left');
  readonly entryFeeEnabled = input(false);
  readonly disciplineId = input<string | undefined>(undefined);
  readonly match = input<unknown>(undefined);

  private readonly container = inject(ViewContainerRef);
  readonly injector = inject(Injector);
  private destroyed = false;

  constructor() {
    inject(DestroyRef).onDestroy(() => (this.destroyed = true));
    const template = inject(ENTRY_NAME_TEMPLATES, { optional: true })?.get();
    if (!template) return;
    if (template instanceof TemplateRef) {
      this.draw(template);
      return;
    }
    void template.then((loaded) => {
      if (loaded && !this.destroyed) this.draw(loaded);
    });
  }

  private draw(template: TemplateRef<EntryNameContext>): void {
    // The view's bindings read the inputs' signals: it follows them in the same change detection
    // pass as the placeholder, without an effect per name (a tree or a table draws hundreds).
    this.container.createEmbeddedView(template, { $implicit: this }, { injector: this.injector });
  }
}
