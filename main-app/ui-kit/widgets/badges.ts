import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  computed,
  effect,
  inject,
  input,
  untracked,
} from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIcon } from '../icons/icon';

/** The counter of a badge value: the number, or the sum of a text of numbers joined by " + ". */
export function counterOf(value: number | string | null | undefined): number {
  if (typeof value === 'number') return value;
  if (!value) return 0;
  return value.split(' + ').reduce((sum, part) => sum + (Number(part) || 0), 0);
}

/** Shows a count; every change of the counter plays a short pulse. */
@Component({
  selector: 'zel-counter-badge',
  host: { class: 'zel-counter-badge' },
  template: '{{ value() }}',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelCounterBadge {
  readonly value = input<number | string>(0);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  private readonly counter = computed(() => counterOf(this.value()));
  private previous?: number;
  /** Number of pulses played, for those who watch. */
  pulses = 0;

  constructor() {
    effect(() => {
      const counter = this.counter();
      const previous = this.previous;
      this.previous = counter;
      if (previous !== undefined && previous !== counter) untracked(() => this.pulse());
    });
  }

  private pulse(): void {
    this.pulses++;
    if (typeof this.host.animate !== 'function') return;
    this.host.animate(
      [
        { transform: 'scale(1)', easing: 'ease-out' },
        { transform: 'scale(1.75)', offset: 0.25, easing: 'ease-out' },
        { transform: 'scale(1)' },
      ],
      { duration: 200 },
    );
  }
}

@Component({
  selector: 'zel-counter-headline',
  imports: [TranslatePipe, ZelCounterBadge],
  host: { class: 'zel-counter-headline' },
  template: `
    <h3 class="zel-counter-headline-text">{{ headline() | translate }}</h3>
    @if (counterVisible()) {
      <zel-counter-badge [value]="count() ?? 0" />
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelCounterHeadline {
  readonly headline = input('');
  readonly count = input<number | string | undefined>(undefined);
  readonly counterVisible = input(true);
}

const STATE_COLORS: Record<string, string> = {
  planned: 'red',
  ready: 'petrol',
  'check-in': 'petrol',
  running: 'green',
  'pre-registration': 'blue',
};

/** A pill showing a tournament state. */
@Component({
  selector: 'zel-state-tag',
  imports: [TranslatePipe],
  host: { '[class]': "'zel-state-tag ' + color()" },
  template: `<span class="zel-state-dot"></span>{{ 'COMMON-TOURNAMENT_STATE-' + state() | translate }}`,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelStateTag {
  readonly state = input<string>('');
  protected readonly color = computed(() => STATE_COLORS[this.state()] ?? 'muted');
}

@Component({
  selector: 'zel-bucket-badge',
  host: { '[class]': "'zel-bucket-badge bg-modi-' + color()" },
  template: '{{ code() }}',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelBucketBadge {
  readonly color = input.required<string>();
  readonly code = input.required<string>();
}

@Component({
  selector: 'zel-info-box',
  imports: [TranslatePipe, ZelIcon],
  host: { '[class]': "'zel-info-box ' + type()" },
  template: `
    <zel-icon [icon]="type() === 'warn' ? 'report_problem' : 'info'" />
    <span class="zel-info-box-message">{{ message() | translate }}</span>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelInfoBox {
  readonly type = input<'info' | 'warn'>('info');
  readonly message = input.required<string>();
}

/** Fill width in per cent; an empty bar when `max` is not above 0. */
export function progressPercent(current: number, max: number): number {
  if (!(max > 0) || !Number.isFinite(current)) return 0;
  return Math.max(0, Math.min(100, (current / max) * 100));
}

@Component({
  selector: 'zel-progress-bar',
  host: { class: 'zel-progress-bar' },
  template: '<div class="zel-progress-fill" [style.width.%]="percent()"></div>',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelProgressBar {
  readonly max = input.required<number>();
  readonly current = input.required<number>();
  protected readonly percent = computed(() => progressPercent(this.current(), this.max()));
}

/** Lives of last one standing: the number, or a skull when none are left. */
@Component({
  selector: 'zel-lms-lives',
  imports: [ZelIcon],
  host: { class: 'zel-lms-lives' },
  template: `
    @if (lives() > 0) {
      {{ lives() }}
    } @else {
      <zel-icon icon="skull" />
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelLmsLives {
  readonly lives = input(0);
}
