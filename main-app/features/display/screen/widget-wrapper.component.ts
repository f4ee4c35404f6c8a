import { ChangeDetectionStrategy, Component, input, output } from '@angular/core';

import { ZelIcon } from '../../../ui-kit';

/** In edit mode: a widget with its delete and settings actions shown on hover. */
@Component({
  selector: 'display-app-widget-wrapper',
  imports: [ZelIcon],
  host: { class: 'display-app-widget-wrapper' },
  template: `
    <ng-content />
    <div class="actions">
      <button type="button" class="action" data-testid="widget-delete" (click)="remove($event)">
        <zel-icon icon="delete" />
      </button>
      @if (hasSettings()) {
        <button type="button" class="action" data-testid="widget-settings" (click)="settings($event)">
          <zel-icon icon="settings" />
        </button>
      }
    </div>
  `,
  styles: `
    :host {
      position: relative;
      display: block;
      width: 100%;
      height: 100%;
    }
    .actions {
      display: none;
      position: absolute;
      right: 0;
      bottom: 100%;
      width: 48px;
      height: 96px;
      flex-direction: column;
      align-items: center;
      justify-content: flex-end;
      z-index: 10;
    }
    :host:hover .actions {
      display: flex;
    }
    .action {
      width: 40px;
      height: 40px;
      border: none;
      border-radius: 50%;
      cursor: pointer;
      background: var(--color-external-header);
      color: var(--color-external-text);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class WidgetWrapperComponent {
  readonly hasSettings = input(false);
  readonly removeClicked = output<void>();
  readonly settingsClicked = output<void>();

  protected remove(event: Event): void {
    event.stopPropagation();
    this.removeClicked.emit();
  }

  protected settings(event: Event): void {
    event.stopPropagation();
    this.settingsClicked.emit();
  }
}
