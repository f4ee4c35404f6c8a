import { ChangeDetectionStrategy, Component, input, linkedSignal, output } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelColorCircle, ZelIcon, entryHighlightColors } from '../../../ui-kit';

/** The mark colours in a 3 by 3 grid, with the public and glow toggles beside them. */
@Component({
  selector: 'app-color-selector',
  imports: [ZelColorCircle, ZelIcon, TranslatePipe],
  // Presses inside the selector never close the menu around it.
  host: { class: 'app-color-selector zel-menu-no-style', '(click)': '$event.stopPropagation()' },
  template: `
    <div class="color-grid">
      @for (color of colors; track color) {
        <button
          type="button"
          zelColorCircle
          class="color-dot"
          [color]="color"
          [attr.data-color]="color"
          [attr.aria-label]="color"
          (click)="colorSelected.emit(color)"
        ></button>
      }
    </div>
    @if (showMarkOptions()) {
      <div class="mark-options">
        <button
          type="button"
          class="mark-toggle"
          data-testid="mark-public"
          [class.off]="!isPublic()"
          [attr.aria-pressed]="isPublic()"
          [title]="'COMMON-MARK_PUBLIC' | translate"
          (click)="togglePublic()"
        >
          <zel-icon icon="visibility" />
        </button>
        <button
          type="button"
          class="mark-toggle"
          data-testid="mark-glow"
          [class.off]="!glow()"
          [attr.aria-pressed]="glow()"
          [title]="'COMMON-MARK_GLOW' | translate"
          (click)="toggleGlow()"
        >
          <zel-icon icon="auto_awesome" />
        </button>
      </div>
    }
  `,
  styles: `
    :host {
      display: flex;
      gap: 8px;
      padding: 6px 12px;
    }
    .color-grid {
      display: grid;
      grid-template-columns: repeat(3, 24px);
      gap: 6px;
    }
    .color-dot {
      width: 24px;
      height: 24px;
      border: none;
      border-radius: 50%;
      cursor: pointer;
    }
    .mark-options {
      display: flex;
      flex-direction: column;
      gap: 6px;
    }
    .mark-toggle {
      position: relative;
      display: flex;
      align-items: center;
      justify-content: center;
      width: 24px;
      height: 24px;
      padding: 0;
      border: none;
      background: none;
      color: inherit;
      cursor: pointer;
    }
    .mark-toggle.off {
      opacity: 0.6;
    }
    .mark-toggle.off::after {
      content: '';
      position: absolute;
      left: 2px;
      right: 2px;
      top: 50%;
      border-top: 2px solid currentColor;
      transform: rotate(-45deg);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ColorSelectorComponent {
  readonly showMarkOptions = input(false);
  readonly initialPublic = input(false);
  readonly initialGlow = input(false);
  readonly colorSelected = output<string>();
  readonly isPublicChange = output<boolean>();
  readonly glowChange = output<boolean>();

  protected readonly colors = entryHighlightColors;
  readonly isPublic = linkedSignal(() => this.initialPublic());
  readonly glow = linkedSignal(() => this.initialGlow());

  protected togglePublic(): void {
    this.isPublic.update((on) => !on);
    this.isPublicChange.emit(this.isPublic());
  }

  protected toggleGlow(): void {
    this.glow.update((on) => !on);
    this.glowChange.emit(this.glow());
  }
}
