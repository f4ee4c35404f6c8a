import { ChangeDetectionStrategy, Component, input, output } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIconButton } from '../buttons/icon-button';

/** A section of a form page: header, info boxes, then the form itself. */
@Component({
  selector: 'zel-form-area',
  imports: [TranslatePipe, ZelIconButton],
  host: { class: 'zel-form-area' },
  template: `
    @if (headline() || showHelp()) {
      <div class="zel-form-area-head">
        @if (headline()) {
          <h2 class="zel-form-area-headline">{{ headline() | translate }}</h2>
        }
        <ng-content select=".zel-form-area-header" />
        @if (showHelp()) {
          <zel-icon-button class="zel-form-area-help" icon="info" size="medium" (click)="helpClicked.emit()" />
        }
      </div>
    }
    <ng-content select="zel-info-box" />
    <form class="zel-form-area-form" (submit)="$event.preventDefault()"><ng-content /></form>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelFormArea {
  readonly headline = input('');
  readonly showHelp = input(false);
  readonly helpClicked = output<void>();
}

/** A labelled row of a form area. */
@Component({
  selector: 'zel-form-row',
  imports: [TranslatePipe],
  host: { class: 'zel-form-row' },
  template: `
    @if (label() || explanation()) {
      <div class="zel-form-row-label">
        @if (label()) {
          <span class="zel-form-row-title">{{ label() | translate }}</span>
        }
        @if (explanation()) {
          <span class="zel-form-row-explanation">{{ explanation() | translate }}</span>
        }
      </div>
    }
    <div class="zel-form-row-content"><ng-content /></div>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelFormRow {
  readonly label = input('');
  readonly explanation = input('');
}
