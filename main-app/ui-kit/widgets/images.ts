import { ChangeDetectionStrategy, Component, computed, inject, input, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';

import { AppLogger } from '@zel/engine';
import { AppConfigPort, ThemePort, ThemedImage } from '../setup/ports';

/** An image that stays hidden behind a loading animation until it has loaded. */
@Component({
  selector: 'zel-image',
  host: { class: 'zel-image', '[class.loaded]': 'loaded()' },
  template: `
    @if (!loaded()) {
      <span class="zel-image-loading"></span>
    }
    <img [src]="src()" [alt]="alt() ?? ''" (load)="loaded.set(true)" />
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelImage {
  readonly src = input<string | undefined>(undefined);
  readonly alt = input<string | undefined>(undefined);
  protected readonly loaded = signal(false);
}

/** An image of the edition in its variant for the current theme. */
@Component({
  selector: 'zel-theme-image',
  host: { class: 'zel-theme-image' },
  template: `
    @if (src(); as src) {
      @if (image()?.link; as link) {
        <a [href]="link" target="_blank" rel="noopener noreferrer"
          ><img [src]="src" [alt]="altText()" [style.object-fit]="objectFit()" [class]="'limit-' + limit()"
        /></a>
      } @else {
        <img [src]="src" [alt]="altText()" [style.object-fit]="objectFit()" [class]="'limit-' + limit()" />
      }
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelThemeImage {
  readonly imageId = input('');
  readonly override = input<ThemedImage | undefined>(undefined);
  readonly alt = input('');
  readonly objectFit = input('contain');
  readonly limit = input<'height' | 'width' | 'both'>('height');

  private readonly config = inject(AppConfigPort);
  private readonly dark = toSignal(inject(ThemePort).darkMode$, { initialValue: false });
  private readonly logger = AppLogger.get('ThemeImageComponent');

  protected readonly image = computed(() => {
    const override = this.override();
    if (override) return override;
    const id = this.imageId();
    return id ? this.config.getImage(id) : undefined;
  });

  protected readonly src = computed(() => {
    const dark = this.dark();
    const override = this.override();
    if (override) return dark ? override.darkMode : override.lightMode;
    const id = this.imageId();
    if (!id) return '';
    try {
      return this.config.getImageUrl(id, dark);
    } catch {
      this.logger.warn('Error getting image url for key:', id);
      return '';
    }
  });

  protected readonly altText = computed(() => this.alt() || this.image()?.alt || '');
}

/** Path of the shared elimination icon, drawn shifted when centred. */
const ELIMINATION_ICON = 'shared-assets/img/modes/elimination.svg';

/**
 * The symbol `icon` of a mode's vector file in a 48 px square. The files draw in 24 x 24
 * units, so the view box is that size: the symbol fills the square, centred.
 */
export const MODE_ICON_VIEW_BOX = '0 0 24 24';
@Component({
  selector: 'zel-mode-icon',
  host: {
    class: 'zel-mode-icon',
    '[class.align-center]': "align() === 'center'",
    '[class.shift-left]': 'shifted()',
  },
  template: `
    <svg [attr.viewBox]="viewBox" aria-hidden="true" focusable="false"><use [attr.href]="mode() + '#icon'" /></svg>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelModeIcon {
  protected readonly viewBox = MODE_ICON_VIEW_BOX;
  readonly mode = input('');
  readonly align = input('center');
  protected readonly shifted = computed(() => this.align() === 'center' && this.mode().endsWith(ELIMINATION_ICON));
}

/** A mode's icon in a round badge of the mode's colour; nothing for an unknown mode. */
@Component({
  selector: 'zel-circle-mode-icon',
  imports: [ZelModeIcon],
  host: { class: 'zel-circle-mode-icon' },
  template: `
    @if (config(); as mode) {
      <div
        [class]="'zel-circle-mode-icon-circle bg-' + mode.color"
        [style.width.px]="size()"
        [style.height.px]="size()"
        [style.border-width.px]="borderSize()"
      >
        <zel-mode-icon [mode]="mode.icon" [style.width.px]="iconSize()" [style.height.px]="iconSize()" />
      </div>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelCircleModeIcon {
  readonly modeName = input.required<string>();
  readonly size = input.required<number>();
  readonly padding = input<number | undefined>(undefined);
  readonly borderSize = input(0);

  private readonly appConfig = inject(AppConfigPort);
  protected readonly config = computed(() => this.appConfig.getModeConfig(this.modeName()));
  protected readonly iconSize = computed(() => {
    const padding = this.padding() ?? Math.round(this.size() * 0.1);
    return this.size() - 2 * padding - 2 * this.borderSize();
  });
}
