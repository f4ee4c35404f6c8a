import {
  ApplicationRef,
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  Directive,
  type EmbeddedViewRef,
  EnvironmentInjector,
  InjectionToken,
  Injector,
  type Provider,
  type Signal,
  TemplateRef,
  type Type,
  ViewContainerRef,
  type WritableSignal,
  computed,
  createComponent,
  inject,
  input,
  reflectComponentType,
  signal,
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

/** A name drawn by an EntryNameDrawer. */
export interface DrawnEntryName {
  /** Shows other ids or another match: the drawn name follows them. */
  update(entryId: EntryNameIds, match: unknown): void;
  /** Takes the name's nodes out and ends its view. */
  remove(): void;
}

const LEFT = signal<'left' | 'right'>('left').asReadonly();
const NO_FEES = signal(false).asReadonly();
const NO_DISCIPLINE = signal<string | undefined>(undefined).asReadonly();

/** One name of a drawer: the inputs its template is given, and its view once the template is there. */
class DrawerName implements EntryNameInputs, DrawnEntryName {
  readonly entryId: WritableSignal<EntryNameIds>;
  readonly match: WritableSignal<unknown>;
  readonly vertical: Signal<boolean>;
  readonly align = LEFT;
  readonly entryFeeEnabled = NO_FEES;
  readonly disciplineId = NO_DISCIPLINE;
  private view: EmbeddedViewRef<EntryNameContext> | undefined;
  private removed = false;

  constructor(
    readonly injector: Injector,
    private readonly parent: Element,
    entryId: EntryNameIds,
    match: unknown,
    vertical: boolean,
    private readonly done: (name: DrawerName) => void,
  ) {
    this.entryId = signal(entryId);
    this.match = signal(match);
    this.vertical = signal(vertical).asReadonly();
  }

  draw(template: TemplateRef<EntryNameContext>, appRef: ApplicationRef): void {
    if (this.removed) return;
    const view = template.createEmbeddedView({ $implicit: this }, this.injector);
    for (const node of view.rootNodes as Node[]) this.parent.appendChild(node);
    view.detectChanges();
    // later changes of what the view reads are checked with the application's views
    appRef.attachView(view);
    this.view = view;
  }

  update(entryId: EntryNameIds, match: unknown): void {
    this.entryId.set(entryId);
    this.match.set(match);
  }

  remove(): void {
    if (this.view) for (const node of this.view.rootNodes as Node[]) (node as ChildNode).remove();
    this.end();
  }

  /** Ends the view and leaves its nodes: they go with the elements that hold them. */
  end(): void {
    if (this.removed) return;
    this.removed = true;
    this.view?.destroy();
    this.done(this);
  }
}

/**
 * Draws entry names with the window's template inside elements that a view builds itself, without
 * a placeholder component per name (a tree builds its boxes so). Made in the injection context of
 * that view: the names inject from there, and are taken down with it. Where no entry names are
 * provided it draws nothing.
 */
export class EntryNameDrawer {
  private readonly templates = inject(ENTRY_NAME_TEMPLATES, { optional: true });
  private readonly injector = inject(Injector);
  private readonly appRef = inject(ApplicationRef);
  private readonly names = new Set<DrawerName>();

  constructor() {
    inject(DestroyRef).onDestroy(() => {
      for (const name of [...this.names]) name.end();
    });
  }

  /** Draws a name at the end of `parent`, vertical as a tree's box draws a side's players. */
  draw(parent: Element, entryId: EntryNameIds, match: unknown, vertical = true): DrawnEntryName {
    const name = new DrawerName(this.injector, parent, entryId, match, vertical, (gone) => this.names.delete(gone));
    this.names.add(name);
    const template = this.templates?.get();
    if (template instanceof TemplateRef) name.draw(template, this.appRef);
    else
      void template?.then((loaded) => {
        if (loaded) name.draw(loaded, this.appRef);
      });
    return name;
  }
}
