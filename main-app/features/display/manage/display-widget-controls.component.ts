import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  computed,
  effect,
  inject,
  input,
  output,
  untracked,
} from '@angular/core';
import { FormControl, FormGroup, ReactiveFormsModule } from '@angular/forms';
import { TranslatePipe } from '@ngx-translate/core';
import type { Subscription } from 'rxjs';

import { AppLogger } from '@zel/engine';
import type { ScreenConfig, WidgetControlValues } from '../../../shell';
import { ZelCheckbox, ZelSelect, ZelTextField, ZelTextarea } from '../../../ui-kit';
import { WidgetRegistry } from '../screen/widget-registry';
import type { WidgetDefinition, WidgetOptionDefinition } from '../widgets/widget-options';

/** Longest text the operator may type into a control. */
export const CONTROL_TEXT_MAX_LENGTH = 10_000;

export interface ControlField {
  /** "_global-" + property, "_screen-" + property, or widget id + "-" + property. */
  name: string;
  property: string;
  definition: WidgetOptionDefinition;
  initial: unknown;
}

export interface ControlSection {
  /** "_global", "_screen" or the widget id. */
  key: string;
  heading: string;
  fields: ControlField[];
}

const isSet = (value: unknown) => value !== undefined && value !== null;

/**
 * The operator's controls of a screen: the global options (first definition of a property wins),
 * the screen-wide ones, then per widget in screen order the per-widget ones.
 */
export function controlSections(
  screen: ScreenConfig | null | undefined,
  values: WidgetControlValues | null | undefined,
  definitionOf: (type: string) => WidgetDefinition | undefined,
): ControlSection[] {
  const widgets = screen?.widgets ?? [];
  const global = new Map<string, ControlField>();
  const wide = new Map<string, ControlField>();
  const perWidget: ControlSection[] = [];
  for (const widget of widgets) {
    const fields: ControlField[] = [];
    for (const option of definitionOf(widget.type)?.options ?? []) {
      if (!option.remoteControl) continue;
      const property = option.property;
      if (option.global) {
        if (!global.has(property)) {
          const value = values?.['_global']?.[property];
          global.set(property, {
            name: '_global-' + property,
            property,
            definition: option,
            initial: isSet(value) ? value : option.default,
          });
        }
      } else if (option.screenWide) {
        if (!wide.has(property)) {
          const value = values?.['_screen']?.[property];
          wide.set(property, {
            name: '_screen-' + property,
            property,
            definition: option,
            initial: isSet(value) ? value : option.default,
          });
        }
      } else {
        const live = values?.[widget._id]?.[property];
        const stored = widget.options?.[property];
        fields.push({
          name: widget._id + '-' + property,
          property,
          definition: option,
          initial: isSet(live) ? live : isSet(stored) ? stored : option.default,
        });
      }
    }
    if (fields.length) perWidget.push({ key: widget._id, heading: 'DISPLAY-WIDGET-' + widget.type, fields });
  }
  const sections: ControlSection[] = [];
  if (global.size) sections.push({ key: '_global', heading: 'DISPLAY-GLOBAL_CONTROLS', fields: [...global.values()] });
  if (wide.size) sections.push({ key: '_screen', heading: 'DISPLAY-SCREEN_WIDE_CONTROLS', fields: [...wide.values()] });
  return [...sections, ...perWidget];
}

/** The form's values as control values: {_global, _screen, widget id: values}, without empty groups. */
export function collectControlValues(
  sections: readonly ControlSection[],
  form: Record<string, unknown>,
): WidgetControlValues {
  const result: WidgetControlValues = {};
  for (const section of sections) {
    const values: Record<string, unknown> = {};
    for (const field of section.fields) {
      let value = form[field.name];
      if (field.definition.type === 'number' || field.definition.type === 'fontSize')
        value = value === '' ? value : Number(value);
      if (typeof value === 'string') value = value.slice(0, CONTROL_TEXT_MAX_LENGTH);
      values[field.property] = value;
    }
    if (Object.keys(values).length) result[section.key] = values;
  }
  return result;
}

/** One form over the live options of a screen's widgets. */
@Component({
  selector: 'app-display-widget-controls',
  imports: [ReactiveFormsModule, TranslatePipe, ZelCheckbox, ZelSelect, ZelTextField, ZelTextarea],
  host: { class: 'app-display-widget-controls' },
  template: `
    <form [formGroup]="form()">
      @for (section of sections(); track section.key) {
        <section class="controls-section" [attr.data-section]="section.key">
          <h3>{{ section.heading | translate }}</h3>
          @for (field of section.fields; track field.name) {
            <div class="control" [attr.data-control]="field.name">
              @switch (field.definition.type) {
                @case ('checkbox') {
                  <zel-checkbox [formControlName]="field.name" [label]="field.definition.translationKey" />
                }
                @case ('textarea') {
                  <zel-textarea
                    [formControlName]="field.name"
                    [label]="field.definition.translationKey"
                    [minRows]="6"
                    [maxRows]="12"
                  />
                }
                @case ('select') {
                  <zel-select
                    [formControlName]="field.name"
                    [label]="field.definition.translationKey"
                    [options]="field.definition.options ?? []"
                  />
                }
                @default {
                  <zel-text-field
                    [formControlName]="field.name"
                    [label]="field.definition.translationKey"
                    size="small"
                    [maxlength]="maxLength"
                    [type]="
                      field.definition.type === 'number' || field.definition.type === 'fontSize' ? 'number' : 'text'
                    "
                  />
                }
              }
            </div>
          }
        </section>
      }
    </form>
  `,
  styles: `
    :host {
      display: block;
    }
    .controls-section h3 {
      margin: 16px 0 8px;
      font-size: 15px;
    }
    .control {
      margin-bottom: 8px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DisplayWidgetControlsComponent {
  readonly screen = input<ScreenConfig | null>(null);
  readonly displayWidgetControlValues = input<WidgetControlValues>({});
  readonly displayWidgetControlValuesChange = output<WidgetControlValues>();

  protected readonly maxLength = CONTROL_TEXT_MAX_LENGTH;
  private readonly logger = AppLogger.get('DisplayWidgetControlsComponent');
  private readonly registry = inject(WidgetRegistry);
  /** Rebuilt when the screen changes; values that arrive for the same screen do not rebuild it. */
  protected readonly sections = computed(() =>
    controlSections(this.screen(), untracked(this.displayWidgetControlValues), (type) => this.registry.getById(type)),
  );
  protected readonly form = computed(() => {
    const controls: Record<string, FormControl> = {};
    for (const section of this.sections())
      for (const field of section.fields) controls[field.name] = new FormControl(field.initial);
    return new FormGroup(controls);
  });

  constructor() {
    let changes: Subscription | undefined;
    effect(() => {
      const form = this.form();
      const sections = this.sections();
      changes?.unsubscribe();
      changes = form.valueChanges.subscribe(() => {
        const values = collectControlValues(sections, form.getRawValue());
        this.logger.debug('Widget controls changed');
        this.displayWidgetControlValuesChange.emit(values);
      });
    });
    inject(DestroyRef).onDestroy(() => changes?.unsubscribe());
  }
}
