import { ChangeDetectionStrategy, Component, computed, inject } from '@angular/core';
import { MatDialogRef } from '@angular/material/dialog';

import { AppLogger } from '@zel/engine';
import { MediaLibraryService } from '../../../shell';
import { ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, ZelDialogHeader, ZelIcon } from '../../../ui-kit';
import { AttachmentViewerComponent } from '../widgets/image-widget.component';

/** The configuration's images: a click on one closes with its name; images can be added and deleted. */
@Component({
  selector: 'display-app-media-library',
  imports: [
    AttachmentViewerComponent,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    ZelIcon,
  ],
  host: { class: 'display-app-media-library' },
  template: `
    <zel-dialog>
      <zel-dialog-header title="Media Library" (close)="ref.close()" />
      <zel-dialog-content>
        <div class="tiles" data-testid="media-tiles">
          @for (name of names(); track name) {
            <div
              class="tile"
              role="button"
              tabindex="0"
              [attr.data-name]="name"
              (click)="ref.close(name)"
              (keydown.enter)="ref.close(name)"
            >
              <div class="image">
                <display-app-attachment-viewer [attachment]="attachments()[name]" />
              </div>
              <div class="name">{{ name }}</div>
              <button
                type="button"
                class="delete"
                aria-label="Delete image"
                title="Delete image"
                data-testid="media-delete"
                (click)="remove($event, name)"
              >
                <zel-icon icon="delete" />
              </button>
            </div>
          }
        </div>
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button data-testid="media-cancel" label="Cancel" appearance="tertiary" (click)="ref.close()" />
        <zel-button
          data-testid="media-upload"
          label="Upload Image"
          icon="upload"
          appearance="primary"
          color="primary"
          (click)="fileInput.click()"
        />
        <input
          #fileInput
          type="file"
          accept="image/*"
          multiple
          hidden
          data-testid="media-file"
          (change)="upload(fileInput)"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    :host {
      display: block;
      height: 100%;
    }
    zel-dialog {
      height: 100%;
    }
    .tiles {
      display: grid;
      grid-template-columns: repeat(auto-fill, minmax(150px, 1fr));
      gap: 16px;
    }
    .tile {
      position: relative;
      cursor: pointer;
      min-width: 0;
    }
    .image {
      aspect-ratio: 1;
      background-color: #fafafa;
      background-image:
        linear-gradient(45deg, #ccc 25%, transparent 25%, transparent 75%, #ccc 75%),
        linear-gradient(45deg, #ccc 25%, transparent 25%, transparent 75%, #ccc 75%);
      background-size: 40px 40px;
      background-position:
        0 0,
        20px 20px;
    }
    .name {
      margin-top: 4px;
      overflow: hidden;
      text-overflow: ellipsis;
      white-space: nowrap;
    }
    .delete {
      display: none;
      position: absolute;
      top: 4px;
      right: 4px;
      width: 36px;
      height: 36px;
      border: none;
      border-radius: 50%;
      cursor: pointer;
      background: rgba(0, 0, 0, 0.6);
      color: #fff;
    }
    .tile:hover .delete,
    .tile:focus-within .delete {
      display: flex;
      align-items: center;
      justify-content: center;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class MediaLibraryComponent {
  private readonly logger = AppLogger.get('MediaLibraryComponent');
  private readonly media = inject(MediaLibraryService);
  protected readonly ref = inject<MatDialogRef<MediaLibraryComponent, string>>(MatDialogRef);
  protected readonly attachments = this.media.getAttachments();
  protected readonly names = computed(() => Object.keys(this.attachments() ?? {}));

  protected remove(event: Event, name: string): void {
    event.stopPropagation();
    this.media.deleteAttachment(name);
  }

  /** Adds every chosen image; a file that is not an image is left out. */
  async upload(input: HTMLInputElement): Promise<void> {
    const files = Array.from(input.files ?? []);
    input.value = '';
    await this.addFiles(files);
  }

  async addFiles(files: File[]): Promise<void> {
    for (const file of files) {
      if (!file.type.startsWith('image/')) {
        this.logger.warn(`Not an image, left out: ${file.name}`);
        continue;
      }
      try {
        await this.media.addAttachment(file);
      } catch (error) {
        this.logger.error(`Could not read ${file.name}`, error);
      }
    }
  }
}
