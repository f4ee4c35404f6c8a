import { ChangeDetectionStrategy, Component, computed, forwardRef, inject, signal } from '@angular/core';
import { NG_VALUE_ACCESSOR, type ControlValueAccessor } from '@angular/forms';
import { MatDialog } from '@angular/material/dialog';

import { MediaLibraryService } from '../../../shell';
import { attachmentDataUrl } from '../widgets/image-widget.component';
import { MediaLibraryComponent } from './media-library.component';

/**
 * A form field whose value is an attachment name: a box to pick one, or its preview. Either opens
 * the media library; the chosen name becomes the value.
 */
@Component({
  selector: 'display-app-image-input',
  host: { class: 'display-app-image-input' },
  providers: [{ provide: NG_VALUE_ACCESSOR, useExisting: forwardRef(() => ImageInputComponent), multi: true }],
  template: `
    @if (value()) {
      <button
        type="button"
        class="box preview"
        data-testid="image-input-preview"
        [disabled]="disabled()"
        (click)="choose()"
      >
        @if (src(); as source) {
          <img [src]="source" alt="Image Preview" />
        }
      </button>
    } @else {
      <button
        type="button"
        class="box empty"
        data-testid="image-input-select"
        [disabled]="disabled()"
        (click)="choose()"
      >
        Select Image
      </button>
    }
  `,
  styles: `
    :host {
      display: block;
    }
    .box {
      display: flex;
      align-items: center;
      justify-content: center;
      width: 400px;
      max-width: 100%;
      height: 300px;
      padding: 0;
      cursor: pointer;
      font: inherit;
      color: inherit;
    }
    .empty {
      border: 2px dashed currentColor;
      border-radius: 8px;
      background: none;
    }
    .preview {
      border: none;
      background-color: #fafafa;
      background-image:
        linear-gradient(
          45deg,
          rgba(128, 128, 128, 0.3) 25%,
          transparent 25%,
          transparent 75%,
          rgba(128, 128, 128, 0.3) 75%
        ),
        linear-gradient(
          45deg,
          rgba(128, 128, 128, 0.3) 25%,
          transparent 25%,
          transparent 75%,
          rgba(128, 128, 128, 0.3) 75%
        );
      background-size: 40px 40px;
      background-position:
        0 0,
        20px 20px;
    }
    :host-context(.dark-bg) .preview {
      background-color: #000;
    }
    img {
      max-width: 100%;
      max-height: 100%;
      object-fit: contain;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ImageInputComponent implements ControlValueAccessor {
  private readonly dialog = inject(MatDialog);
  private readonly media = inject(MediaLibraryService);
  private readonly attachments = this.media.getAttachments();
  readonly value = signal<string>('');
  protected readonly disabled = signal(false);
  protected readonly src = computed(() => {
    const name = this.value();
    const map = this.attachments();
    return name && Object.hasOwn(map, name) ? attachmentDataUrl(map[name]) : null;
  });
  private onChange: (value: string) => void = () => {};
  private onTouched: () => void = () => {};

  writeValue(value: unknown): void {
    this.value.set(typeof value === 'string' ? value : '');
  }

  registerOnChange(fn: (value: string) => void): void {
    this.onChange = fn;
  }

  registerOnTouched(fn: () => void): void {
    this.onTouched = fn;
  }

  setDisabledState(disabled: boolean): void {
    this.disabled.set(disabled);
  }

  choose(): void {
    this.dialog
      .open(MediaLibraryComponent, { width: '80vw', height: '80vh', maxWidth: '80vw' })
      .afterClosed()
      .subscribe((name: string | undefined) => {
        this.onTouched();
        if (typeof name !== 'string' || !name) return;
        this.value.set(name);
        this.onChange(name);
      });
  }
}
