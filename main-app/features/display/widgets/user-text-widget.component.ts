import { ChangeDetectionStrategy, Component, computed } from '@angular/core';

import { ZelMarkdown } from '../../../ui-kit';
import { USER_TEXT_WIDGET_OPTIONS } from './display-widget-options';
import { ControlledWidget } from './widget-base';

/** Longest running text drawn; the rest is cut (the operator's panel limits it too). */
export const USER_TEXT_MAX_LENGTH = 10_000;

/** The operator's text as markdown: a blank line becomes one line break, every line break a hard one. */
export function userTextMarkdown(text: unknown): string {
  const value = typeof text === 'string' ? text.slice(0, USER_TEXT_MAX_LENGTH) : '';
  return value.replace(/\r\n?/g, '\n').replace(/\n\n/g, '\n');
}

/** The operator's running text, the same on every user-text widget of every display. */
@Component({
  selector: 'display-app-user-text-widget',
  imports: [ZelMarkdown],
  host: {
    class: 'display-app-user-text-widget',
    '[style.font-size.px]': 'settings().fontSize',
    '[style.text-align]': 'settings().align',
    '[style.column-count]': 'settings().columnCount',
  },
  template: `<zel-markdown [text]="text()" [doTranslate]="false" />`,
  styles: `
    :host {
      display: block;
      width: 100%;
      height: 100%;
      overflow: hidden;
      color: var(--color-external-text);
    }
    :host ::ng-deep p {
      margin: 0;
      line-height: 1.2;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class UserTextWidgetComponent extends ControlledWidget {
  protected readonly settings = computed(() => this.resolve(USER_TEXT_WIDGET_OPTIONS));
  protected readonly text = computed(() => {
    const global = this.settings()['globalUserText'];
    return userTextMarkdown(global || this.widgetConfig().options?.['content'] || '');
  });
}
