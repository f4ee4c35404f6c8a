import { ChangeDetectionStrategy, Component, DestroyRef, computed, effect, inject, input, signal } from '@angular/core';

import { DEFAULT_DARK_THEME, type DisplayAttachment, type DisplayTheme, type WidgetConfig } from '../../../shell';
import { EMPTY_WIDGET } from './widget-base';

/** What an attachment viewer can show: an address, a stored attachment or a file's bytes. */
export type AttachmentSource = string | DisplayAttachment | Blob;

/** The image source of a stored attachment: a data address as it is, else base64 data with its type. */
export function attachmentDataUrl(attachment: DisplayAttachment): string {
  return attachment.data.startsWith('data:')
    ? attachment.data
    : 'data:' + attachment.content_type + ';base64,' + attachment.data;
}

/** The attachment an image widget shows for the theme, else its stored `url`, else nothing. */
export function imageWidgetSource(
  widget: WidgetConfig,
  theme: DisplayTheme,
  attachments: Readonly<Record<string, DisplayAttachment>>,
): AttachmentSource | null {
  const name = widget.options?.[theme.dark ? 'imageDataDarkBg' : 'imageDataLightBg'];
  if (typeof name === 'string' && name && Object.hasOwn(attachments, name)) return attachments[name];
  const url = widget.options?.['url'];
  return typeof url === 'string' && url ? url : null;
}

/** An image from an attachment; an object address made for a blob is released with the viewer. */
@Component({
  selector: 'display-app-attachment-viewer',
  host: { class: 'display-app-attachment-viewer' },
  template: `
    @if (src(); as source) {
      <img [src]="source" alt="User generated image" />
    }
  `,
  styles: `
    :host {
      display: flex;
      width: 100%;
      height: 100%;
      align-items: center;
      justify-content: center;
    }
    img {
      max-width: 100%;
      max-height: 100%;
      width: 100%;
      height: 100%;
      object-fit: var(--display-image-fit, contain);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class AttachmentViewerComponent {
  readonly attachment = input<AttachmentSource | null>(null);
  protected readonly src = signal<string | null>(null);

  constructor() {
    let objectUrl: string | null = null;
    const release = () => {
      if (objectUrl) URL.revokeObjectURL(objectUrl);
      objectUrl = null;
    };
    effect(() => {
      const attachment = this.attachment();
      release();
      if (!attachment) this.src.set(null);
      else if (typeof attachment === 'string') this.src.set(attachment);
      else if (attachment instanceof Blob) this.src.set((objectUrl = URL.createObjectURL(attachment)));
      else this.src.set(attachmentDataUrl(attachment));
    });
    inject(DestroyRef).onDestroy(release);
  }
}

/** An image of the configuration's attachments, for dark or light themes. */
@Component({
  selector: 'display-app-image-widget',
  imports: [AttachmentViewerComponent],
  host: { class: 'display-app-image-widget' },
  template: `
    @if (source(); as image) {
      <display-app-attachment-viewer [attachment]="image" />
    }
  `,
  styles: `
    :host {
      display: block;
      width: 100%;
      height: 100%;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ImageWidgetComponent {
  readonly widgetConfig = input<WidgetConfig>(EMPTY_WIDGET);
  readonly theme = input<DisplayTheme>(DEFAULT_DARK_THEME);
  readonly attachments = input<Readonly<Record<string, DisplayAttachment>>>({});
  protected readonly source = computed(() => imageWidgetSource(this.widgetConfig(), this.theme(), this.attachments()));
}
