import { ChangeDetectionStrategy, Component, computed, effect, inject, input, signal } from '@angular/core';
import { DomSanitizer, type SafeHtml } from '@angular/platform-browser';

import { AppLogger } from '@zel/engine';
import {
  DEFAULT_DARK_THEME,
  type DisplayGeneralConfig,
  type DisplayTheme,
  type WidgetConfig,
  AppConfigService,
} from '../../../shell';
import { EMPTY_WIDGET, storedOption } from './widget-base';

/** Longest text put into a QR code. */
export const QR_CONTENT_MAX_LENGTH = 2000;

export type QrColor = 'default' | 'primary' | 'secondary';

/** The theme colours of a QR code: light modules the background, dark ones the text or the chosen colour. */
export function qrColors(theme: DisplayTheme, color: unknown): { light: string; dark: string } {
  const dark =
    color === 'primary' ? theme.colors.primary : color === 'secondary' ? theme.colors.secondary : theme.colors.text;
  return { light: theme.colors.background, dark };
}

/** A QR code of the text as SVG markup, without a quiet zone. */
export async function qrCodeSvg(text: string, colors: { light: string; dark: string }): Promise<string> {
  // A CommonJS package: the app's bundle gives it only as the default export (its named functions
  // are missing there), other loaders as named exports. A module namespace has no prototype, so a
  // missing named export reads as undefined.
  type QrCode = typeof import('qrcode');
  const loaded: Partial<QrCode> & { default?: QrCode } = await import('qrcode');
  const toString = loaded.toString ?? loaded.default!.toString;
  return toString(text.slice(0, QR_CONTENT_MAX_LENGTH), {
    type: 'svg',
    margin: 0,
    color: { light: normalHex(colors.light), dark: normalHex(colors.dark) },
  });
}

/** "#abc" as "#aabbcc": the generator takes six or eight digits. */
function normalHex(color: string): string {
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(color);
  return short ? `#${short[1]}${short[1]}${short[2]}${short[2]}${short[3]}${short[3]}` : color;
}

/** Draws the QR code of a text; a failure is logged and leaves the widget blank. */
@Component({
  selector: 'display-app-qr-code',
  host: { class: 'display-app-qr-code', '[innerHTML]': 'svg()' },
  template: '',
  styles: `
    :host {
      display: flex;
      width: 100%;
      height: 100%;
      align-items: center;
      justify-content: center;
    }
    :host ::ng-deep svg {
      max-width: 100%;
      max-height: 100%;
      width: auto;
      height: 100%;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class QrCodeComponent {
  readonly text = input('');
  readonly theme = input<DisplayTheme>(DEFAULT_DARK_THEME);
  readonly color = input<unknown>('default');
  private readonly logger = AppLogger.get('QrCodeComponent');
  private readonly sanitizer = inject(DomSanitizer);
  protected readonly svg = signal<SafeHtml | ''>('');

  constructor() {
    let generation = 0;
    effect(() => {
      const text = this.text();
      const colors = qrColors(this.theme(), this.color());
      const mine = ++generation;
      if (!text) {
        this.svg.set('');
        return;
      }
      qrCodeSvg(text, colors).then(
        // The markup comes from the generator and holds only rectangles and paths of the colours above.
        (svg) => mine === generation && this.svg.set(this.sanitizer.bypassSecurityTrustHtml(svg)),
        (error: unknown) => {
          this.logger.error('Error generating QR code', error);
          if (mine === generation) this.svg.set('');
        },
      );
    });
  }
}

/** A QR code of the widget's text, else of the edition's live results address. */
@Component({
  selector: 'display-app-qr-code-widget',
  imports: [QrCodeComponent],
  host: { class: 'display-app-qr-code-widget', style: 'display: block; width: 100%; height: 100%' },
  template: `<display-app-qr-code [text]="content()" [theme]="theme()" [color]="color()" />`,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class QrCodeWidgetComponent {
  readonly widgetConfig = input<WidgetConfig>(EMPTY_WIDGET);
  readonly theme = input<DisplayTheme>(DEFAULT_DARK_THEME);
  private readonly liveResultsUrl = inject(AppConfigService).getLiveResultsUrl();
  protected readonly content = computed(() => {
    const text = storedOption(this.widgetConfig(), 'qrContent', '');
    return typeof text === 'string' && text ? text : this.liveResultsUrl;
  });
  protected readonly color = computed(() => storedOption(this.widgetConfig(), 'color', 'default'));
}

/** A QR code of the user's result page; blank while there is none. */
@Component({
  selector: 'display-app-result-page-qr-code-widget',
  imports: [QrCodeComponent],
  host: { class: 'display-app-result-page-qr-code-widget', style: 'display: block; width: 100%; height: 100%' },
  template: `<display-app-qr-code [text]="generalConfig().resultPageUrl" [theme]="theme()" [color]="color()" />`,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ResultPageQrCodeWidgetComponent {
  readonly widgetConfig = input<WidgetConfig>(EMPTY_WIDGET);
  readonly generalConfig = input<DisplayGeneralConfig>({ resultPageUrl: '' });
  readonly theme = input<DisplayTheme>(DEFAULT_DARK_THEME);
  protected readonly color = computed(() => storedOption(this.widgetConfig(), 'color', 'default'));
}
