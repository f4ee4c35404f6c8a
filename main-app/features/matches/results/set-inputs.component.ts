import { ChangeDetectionStrategy, Component, computed, input, output } from '@angular/core';
import { TranslateService } from '@ngx-translate/core';
import { inject } from '@angular/core';

import type { MatchConfiguration, MatchSet } from '@zel/engine';

import { ZelSlimeyPointsSelector, ZelSlimeySelector, type SideSelectorItem } from '../../../ui-kit';
import { choosePoints, quickChoiceOf, quickChoiceSet, setTarget, type QuickChoice, type Side } from './result-entry';

const shown = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? String(value) : '-');

/** The two points rows of one set, with the set between them. */
@Component({
  selector: 'app-set-points-input',
  imports: [ZelSlimeyPointsSelector],
  host: { class: 'app-set-points-input' },
  template: `
    <zel-slimey-points-selector
      class="side left"
      [max]="max()"
      [points]="set()[0]"
      (pointsChanged)="choose(0, $event)"
    />
    <span class="set-result">{{ text() }}</span>
    <zel-slimey-points-selector
      class="side right"
      [reverse]="true"
      [max]="max()"
      [points]="set()[1]"
      (pointsChanged)="choose(1, $event)"
    />
  `,
  styles: `
    :host {
      display: flex;
      align-items: center;
      gap: 8px;
      width: 795px;
      max-width: 100%;
    }
    .side {
      flex: 1 1 0;
      min-width: 0;
    }
    .set-result {
      flex: 0 0 56px;
      text-align: center;
      font-variant-numeric: tabular-nums;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SetPointsInputComponent {
  readonly set = input.required<MatchSet>();
  readonly config = input.required<MatchConfiguration>();
  readonly pointsChanged = output<MatchSet>();

  protected readonly max = computed(() => setTarget(this.config()));
  protected readonly text = computed(() => `${shown(this.set()[0])} : ${shown(this.set()[1])}`);

  protected choose(side: Side, points: number): void {
    this.pointsChanged.emit(choosePoints(this.set(), side, points, this.config()));
  }
}

/** The winner choice of a quick-entry set: left, draw (or "vs"), right. */
@Component({
  selector: 'app-set-quick-entry',
  imports: [ZelSlimeySelector],
  host: { class: 'app-set-quick-entry' },
  template: `<zel-slimey-selector [items]="items()" [value]="value()" (valueChanged)="choose($event)" />`,
  styles: `
    :host {
      display: block;
      width: 795px;
      max-width: 100%;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SetQuickEntryComponent {
  readonly set = input.required<MatchSet>();
  readonly config = input.required<MatchConfiguration>();
  /** The names of the two sides. */
  readonly entries = input<[string, string]>(['', '']);
  readonly pointsChanged = output<MatchSet>();

  private readonly translate = inject(TranslateService);

  protected readonly value = computed(() => quickChoiceOf(this.set()));
  protected readonly items = computed((): SideSelectorItem<QuickChoice | null>[] => {
    const [left, right] = this.entries();
    const middle: SideSelectorItem<QuickChoice | null> = this.config().draw
      ? { label: this.translate.instant('COMMON-DRAW'), value: 'draw' }
      : { label: this.translate.instant('COMMON-VS'), value: null, disabled: true };
    return [{ label: left, value: 'left' }, middle, { label: right, value: 'right' }];
  });

  protected choose(choice: unknown): void {
    if (choice !== 'left' && choice !== 'right' && choice !== 'draw') return;
    this.pointsChanged.emit(quickChoiceSet(choice));
  }
}
