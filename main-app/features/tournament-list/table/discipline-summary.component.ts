import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import type { DisciplineSummary } from '@zel/engine';

import { ZelCircleModeIcon, ZelIcon, ZelThemeImage, disciplineDisplayName } from '../../../ui-kit';

/** The disciplines of a tournament in one cell: their modes as icons and a name. */
@Component({
  selector: 'zel-discipline-summary',
  imports: [TranslatePipe, ZelCircleModeIcon, ZelIcon, ZelThemeImage],
  template: `
    @if (seriesFormat() === 'ravk-challenger') {
      <span class="line" data-testid="series"
        ><zel-theme-image class="series-logo" imageId="ravk" alt="RAVK" />RAVK-Challenger</span
      >
    } @else if (disciplines().length === 0) {
      <span class="line muted"><zel-icon icon="info" />{{ 'COMMON-NO_DISCIPLINES' | translate }}</span>
    } @else if (compressed() && disciplines().length > 1) {
      <span class="line"
        ><zel-icon icon="trophy" />{{ 'COMMON-NUM-DISCIPLINES' | translate: { num: disciplines().length } }}</span
      >
    } @else {
      @for (line of lines(); track $index) {
        <span class="line" data-testid="discipline-line">
          <span class="modes">
            @for (mode of line.modes; track $index) {
              <zel-circle-mode-icon
                [modeName]="mode"
                [size]="18"
                [borderSize]="1"
                [style.z-index]="line.modes.length - $index"
              />
            }
          </span>
          <span class="name">{{ line.modeKey ? (line.modeKey | translate) : line.name }}</span>
        </span>
      }
    }
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      gap: 2px;
    }
    .line {
      display: inline-flex;
      align-items: center;
      gap: 6px;
    }
    .series-logo {
      height: 20px;
    }
    .modes {
      display: inline-flex;
    }
    .modes zel-circle-mode-icon + zel-circle-mode-icon {
      margin-left: -14px;
    }
    .muted {
      opacity: 0.6;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DisciplineSummaryComponent {
  readonly disciplines = input<DisciplineSummary[]>([]);
  readonly compressed = input(false);
  readonly seriesFormat = input<string | undefined>(undefined);

  protected readonly lines = computed(() => {
    const list = this.disciplines();
    return list.map((d) => ({
      modes: (d.modes ?? []).filter((m): m is string => !!m),
      // One discipline is named by its first mode, several by their own names.
      modeKey: list.length === 1 && d.modes?.[0] ? 'COMMON-MODES-' + d.modes[0] : undefined,
      name: disciplineDisplayName(d),
    }));
  });
}
