import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  Injectable,
  afterRenderEffect,
  computed,
  inject,
  signal,
  viewChildren,
} from '@angular/core';
import { HttpClient } from '@angular/common/http';
import { MatDialog, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';
import { firstValueFrom } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { ZelIcon, ZelIconButton, ZelMarkdown } from '../../ui-kit';
import { AppConfigService } from '../config/app-config.service';
import { ChangelogCarouselComponent } from './changelog-carousel.component';
import { changelogSections, leftVersionIndex, toChangelog, type ChangelogVersion } from './changelog';

/** Loads the changelog from the online service; any failure gives an empty list. */
@Injectable({ providedIn: 'root' })
export class ChangelogLoader {
  private readonly http = inject(HttpClient);
  private readonly config = inject(AppConfigService);
  private readonly log = AppLogger.get('ChangelogLoader');

  async load(): Promise<ChangelogVersion[]> {
    try {
      return toChangelog(await firstValueFrom(this.http.get<unknown>(`${this.config.getBackendUrl()}/changelog`)));
    } catch (error) {
      this.log.warn('Changelog not available', error instanceof Error ? error.message : String(error));
      return [];
    }
  }
}

/** The "what's new" dialog: the versions on the right, the pictures of the one in view on the left. */
@Component({
  selector: 'zel-changelog-modal',
  imports: [ChangelogCarouselComponent, TranslatePipe, ZelIcon, ZelIconButton, ZelMarkdown],
  host: { class: 'zel-changelog-modal' },
  template: `
    <div class="left">
      @if (leftVersion(); as version) {
        <zel-changelog-carousel [images]="version.images ?? []" [version]="version.name" basePath="" />
      } @else {
        <img class="empty-state" src="img/changelog-empty-state.jpg" alt="Morvalen Alpha" />
      }
    </div>
    <div class="right">
      <div class="title-row">
        <h2 class="title">{{ 'TOURNAMENT_LIST-CHANGELOG_TITLE' | translate }}</h2>
        <zel-icon-button class="close" icon="close" label="COMMON-BTN-CLOSE" (click)="dialogRef?.close()" />
      </div>
      <div class="versions">
        @for (version of versions(); track $index) {
          <section class="version" [attr.data-index]="$index" #versionSection>
            <header class="version-header">
              <h3 class="version-name">Version {{ version.name }}</h3>
              <span class="version-date">{{ version.date }}</span>
            </header>
            <div class="version-body">
              @if (version.infos) {
                <div class="block infos">
                  <h4><zel-icon icon="info" />{{ 'TOURNAMENT_LIST-CHANGELOG_INFOS' | translate }}</h4>
                  <zel-markdown [text]="version.infos" [doTranslate]="false" />
                </div>
              }
              @for (section of sections()[$index]; track section.key) {
                <div class="block" [class]="section.key">
                  <h4><zel-icon [icon]="section.icon" />{{ section.title | translate }}</h4>
                  <ul>
                    @for (item of section.items; track $index) {
                      <li>
                        @if (item.descriptionMarkdown) {
                          <zel-markdown [text]="item.descriptionMarkdown" [doTranslate]="false" />
                        } @else {
                          {{ item.internalSummary }}
                        }
                      </li>
                    }
                  </ul>
                </div>
              }
            </div>
          </section>
        }
      </div>
    </div>
  `,
  styles: `
    :host {
      display: flex;
      width: 820px;
      height: 492px;
      max-width: 100%;
      overflow: hidden;
    }
    .left {
      flex: 0 0 277px;
      width: 277px;
      height: 100%;
      overflow: hidden;
      background: var(--background-bg-muted);
    }
    .empty-state {
      width: 100%;
      height: 100%;
      object-fit: cover;
      display: block;
    }
    .right {
      flex: 1;
      min-width: 0;
      display: flex;
      flex-direction: column;
    }
    .title-row {
      display: flex;
      align-items: center;
      justify-content: space-between;
      padding: 16px 16px 8px 24px;
    }
    .title {
      margin: 0;
      font: 500 22px var(--font-headline);
    }
    .versions {
      flex: 1;
      overflow: auto;
      padding: 0 24px 24px;
    }
    .version + .version {
      margin-top: 24px;
    }
    .version-header {
      display: flex;
      align-items: baseline;
      gap: 12px;
    }
    .version-name {
      margin: 0;
      font: 500 18px var(--font-headline);
    }
    .version-date {
      color: var(--foreground-fg-muted);
    }
    .block h4 {
      display: flex;
      align-items: center;
      gap: 8px;
      margin: 12px 0 4px;
      font-weight: 500;
    }
    .block {
      font-size: 14px;
    }
    .block ul {
      margin: 0;
      padding-left: 20px;
    }
    .block li + li {
      margin-top: 4px;
    }
    .block zel-markdown ::ng-deep p {
      margin: 0;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ChangelogModalComponent {
  protected readonly dialogRef = inject<MatDialogRef<ChangelogModalComponent>>(MatDialogRef, { optional: true });
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly sectionElements = viewChildren<ElementRef<HTMLElement>>('versionSection');

  readonly versions = signal<ChangelogVersion[]>([]);
  readonly leftIndex = signal<number | undefined>(undefined);
  protected readonly sections = computed(() => this.versions().map((v) => changelogSections(v)));
  protected readonly leftVersion = computed(() => {
    const index = this.leftIndex();
    return index === undefined ? undefined : this.versions()[index];
  });

  private observer: IntersectionObserver | undefined;

  constructor() {
    void inject(ChangelogLoader)
      .load()
      .then((versions) => {
        this.versions.set(versions);
        this.leftIndex.set(leftVersionIndex(versions, 0, undefined));
      });
    afterRenderEffect(() => this.observe(this.sectionElements()));
    inject(DestroyRef).onDestroy(() => this.observer?.disconnect());
  }

  /** The header of version `index` came into view. */
  onVersionVisible(index: number): void {
    this.leftIndex.set(leftVersionIndex(this.versions(), index, this.leftIndex()));
  }

  private observe(sections: readonly ElementRef<HTMLElement>[]): void {
    this.observer?.disconnect();
    if (typeof IntersectionObserver === 'undefined' || !sections.length) return;
    const root = this.host.nativeElement.querySelector('.versions');
    this.observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          if (!entry.isIntersecting) continue;
          const index = Number((entry.target as HTMLElement).dataset['index']);
          if (Number.isInteger(index)) this.onVersionVisible(index);
        }
      },
      { root },
    );
    for (const section of sections) this.observer.observe(section.nativeElement);
  }
}

/** Opens the changelog dialog. */
export function openChangelog(dialog: MatDialog): MatDialogRef<ChangelogModalComponent> {
  return dialog.open(ChangelogModalComponent, { width: '820px', maxWidth: '95vw', panelClass: 'zel-changelog-dialog' });
}
