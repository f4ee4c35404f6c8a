import {
  ChangeDetectionStrategy,
  Component,
  ComponentRef,
  DestroyRef,
  Injector,
  Type,
  ViewContainerRef,
  computed,
  inject,
  input,
  inputBinding,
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

/**
 * The string token under which the window's entry-name component is provided: the component, or a
 * loader that fetches it on first use (the names then appear once it has arrived).
 */
export const ENTRY_NAME_COMPONENT = 'EntryNameComponent';

/** Loads the window's entry-name component. */
export type EntryNameLoader = () => Promise<Type<unknown>>;

/** The components the loaders answered, so that later placeholders draw at once. */
const loadedNames = new WeakMap<EntryNameLoader, Type<unknown>>();
const loadingNames = new WeakMap<EntryNameLoader, Promise<Type<unknown> | undefined>>();

/** The entry-name component's inputs, handed on unchanged. */
const ENTRY_NAME_INPUTS = ['entryId', 'vertical', 'align', 'entryFeeEnabled', 'disciplineId', 'match'] as const;

/** The handed-on inputs a component declares, read once per component. */
const declaredInputs = new WeakMap<Type<unknown>, ReadonlyArray<(typeof ENTRY_NAME_INPUTS)[number]>>();
function inputsOf(component: Type<unknown>): ReadonlyArray<(typeof ENTRY_NAME_INPUTS)[number]> {
  let names = declaredInputs.get(component);
  if (!names) {
    const declared = new Set(reflectComponentType(component)?.inputs.map((one) => one.templateName) ?? []);
    names = ENTRY_NAME_INPUTS.filter((name) => declared.has(name));
    declaredInputs.set(component, names);
  }
  return names;
}

/** Draws the entry-name component this window provides, without depending on it. */
@Component({
  selector: 'zel-entry-name-placeholder',
  host: { class: 'zel-entry-name-placeholder' },
  template: '',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelEntryNamePlaceholder {
  /** An entry id, the ids of one side (empty places null), or nothing yet. */
  readonly entryId = input.required<string | ReadonlyArray<string | null | undefined> | null | undefined>();
  readonly vertical = input(false);
  readonly align = input<'left' | 'right'>('left');
  readonly entryFeeEnabled = input(false);
  readonly disciplineId = input<string | undefined>(undefined);
  readonly match = input<unknown>(undefined);

  private readonly container = inject(ViewContainerRef);
  private ref: ComponentRef<unknown> | undefined;
  private destroyed = false;

  constructor() {
    const injector = inject(Injector);
    const provided = injector.get(ENTRY_NAME_COMPONENT as unknown as Type<unknown>, null) as
      Type<unknown> | EntryNameLoader | null;
    inject(DestroyRef).onDestroy(() => {
      this.destroyed = true;
      this.ref?.destroy();
    });
    if (!provided) return;
    if (reflectComponentType(provided as Type<unknown>)) {
      this.draw(provided as Type<unknown>);
      return;
    }
    const loader = provided as EntryNameLoader;
    const loaded = loadedNames.get(loader);
    if (loaded) {
      this.draw(loaded);
      return;
    }
    // One load for every placeholder drawn before it has arrived; a failed one is tried again by
    // the next placeholder.
    let loading = loadingNames.get(loader);
    if (!loading) {
      loading = loader().then(
        (component) => {
          loadedNames.set(loader, component);
          return component;
        },
        (error: unknown) => {
          loadingNames.delete(loader);
          console.error('The entry-name component did not load', error);
          return undefined;
        },
      );
      loadingNames.set(loader, loading);
    }
    void loading.then((component) => {
      if (component && !this.destroyed) this.draw(component);
    });
  }

  private draw(component: Type<unknown>): void {
    // Bound at creation, the inputs follow this placeholder's in the same change detection pass:
    // no effect per name (a tree or a table draws hundreds).
    this.ref = this.container.createComponent(component, {
      bindings: inputsOf(component).map((name) => inputBinding(name, this[name])),
    });
  }
}
