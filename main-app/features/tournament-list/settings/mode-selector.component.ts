import { ChangeDetectionStrategy, Component, inject, output } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { AppConfigService, type AppModeConfig } from '../../../shell';
import { ZelCircleModeIcon, ZelIcon } from '../../../ui-kit';

/** The grid layout for a number of modes: narrower up to 6, a filler cell for an odd count above 4. */
export function modeGridLayout(count: number): { narrow: boolean; filler: boolean } {
  return { narrow: count <= 6, filler: count > 4 && count % 2 === 1 };
}

/** One card per available mode, in the configuration's order; a click selects the mode. */
@Component({
  selector: 'app-mode-selector',
  imports: [TranslatePipe, ZelCircleModeIcon, ZelIcon],
  template: `
    <div class="mode-grid" [class.narrow]="layout.narrow">
      @for (mode of modes; track mode.name) {
        <button type="button" class="mv-mode-card" [attr.data-mode]="mode.name" (click)="modeSelected.emit(mode)">
          <zel-circle-mode-icon [modeName]="mode.name" [size]="48" />
          <span class="text" [innerHTML]="'COMMON-MODES-' + mode.name + '-HTML' | translate"></span>
          <zel-icon icon="play_arrow" class="play" />
        </button>
      }
      @if (layout.filler) {
        <div class="mv-mode-card filler"><zel-icon icon="favorite" /></div>
      }
    </div>
  `,
  styles: `
    .mode-grid {
      display: grid;
      grid-template-columns: repeat(3, minmax(0, 1fr));
      gap: 12px;
    }
    .mode-grid.narrow {
      grid-template-columns: repeat(2, minmax(0, 1fr));
      max-width: 720px;
    }
    .mv-mode-card {
      display: flex;
      align-items: center;
      gap: 12px;
      padding: 12px;
      border: 1px solid rgba(128, 128, 128, 0.3);
      border-radius: 12px;
      background: none;
      color: inherit;
      font: inherit;
      text-align: left;
      cursor: pointer;
    }
    .text {
      flex: 1;
    }
    .filler {
      justify-content: center;
      cursor: default;
      opacity: 0.5;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ModeSelectorComponent {
  readonly modeSelected = output<AppModeConfig>();
  protected readonly modes = inject(AppConfigService).getAvailableModes();
  protected readonly layout = modeGridLayout(this.modes.length);
}
