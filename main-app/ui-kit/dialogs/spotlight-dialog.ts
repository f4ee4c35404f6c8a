import { ChangeDetectionStrategy, Component, contentChild, input, output } from '@angular/core';

import { ZelIconButton } from '../buttons/icon-button';
import { ZelIcon } from '../icons/icon';

/** Optional picture area of a spotlight dialog, shown instead of the icon bubble. */
@Component({
  selector: 'zel-spotlight-dialog-hero',
  host: { class: 'zel-spotlight-dialog-hero' },
  template: '<ng-content />',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelSpotlightDialogHero {}

@Component({
  selector: 'zel-spotlight-dialog-actions',
  host: { class: 'zel-spotlight-dialog-actions' },
  template: '<ng-content />',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelSpotlightDialogActions {}

/** A centred dialog with a large icon, a body and a button row. */
@Component({
  selector: 'zel-spotlight-dialog',
  imports: [ZelIcon, ZelIconButton],
  host: {
    class: 'zel-spotlight-dialog',
    '[class.compact]': 'compact()',
    '[class.tone-danger]': "iconTone() === 'danger'",
    '[class.tone-accent]': "iconTone() === 'accent'",
  },
  template: `
    <zel-icon-button
      class="zel-spotlight-close"
      icon="close"
      size="medium"
      [tabindex]="-1"
      (click)="closeClick.emit()"
    />
    <div class="zel-spotlight-hero-slot"><ng-content select="zel-spotlight-dialog-hero" /></div>
    @if (!hero() && icon()) {
      <div class="zel-spotlight-bubble"><zel-icon [icon]="icon()!" /></div>
    }
    <div class="zel-spotlight-body"><ng-content /></div>
    <ng-content select="zel-spotlight-dialog-actions" />
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelSpotlightDialog {
  readonly icon = input<string | undefined>(undefined);
  readonly iconTone = input<'danger' | 'accent'>('danger');
  readonly compact = input(false);
  readonly closeClick = output<void>();
  protected readonly hero = contentChild(ZelSpotlightDialogHero);
}
