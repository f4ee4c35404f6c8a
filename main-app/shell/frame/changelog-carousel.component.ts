import { ChangeDetectionStrategy, Component, computed, effect, input, signal } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIcon } from '../../ui-kit';
import { carouselIndex, type ChangelogImage } from './changelog';

/** The pictures of one version, one at a time, with previous / dot / next controls. */
@Component({
  selector: 'zel-changelog-carousel',
  imports: [TranslatePipe, ZelIcon],
  host: { class: 'zel-changelog-carousel' },
  template: `
    <div class="strip" [style.transform]="'translateX(' + -index() * 100 + '%)'">
      @for (image of images(); track $index) {
        <img class="slide" [src]="basePath() + image.src" [alt]="image.alt ?? ''" />
      }
    </div>
    <div class="version-label">{{ 'TOURNAMENT_LIST-CHANGELOG_VERSION' | translate }} {{ version() }}</div>
    @if (images().length > 1) {
      <div class="controls">
        <button type="button" class="prev" (click)="moveTo(index() - 1)"><zel-icon icon="chevron_left" /></button>
        @for (image of images(); track $index) {
          <button type="button" class="dot" [class.active]="$index === index()" (click)="moveTo($index)"></button>
        }
        <button type="button" class="next" (click)="moveTo(index() + 1)"><zel-icon icon="chevron_right" /></button>
      </div>
    }
  `,
  styles: `
    :host {
      position: relative;
      display: block;
      width: 100%;
      height: 100%;
      overflow: hidden;
    }
    .strip {
      display: flex;
      height: 100%;
      transition: transform 0.25s ease-in-out;
    }
    .slide {
      flex: 0 0 100%;
      width: 100%;
      height: 100%;
      object-fit: cover;
    }
    .version-label {
      position: absolute;
      top: 16px;
      left: 16px;
      padding: 2px 8px;
      border-radius: 4px;
      background: rgba(0, 0, 0, 0.5);
      color: #fff;
      font-weight: 500;
    }
    .controls {
      position: absolute;
      left: 0;
      right: 0;
      bottom: 12px;
      display: flex;
      justify-content: center;
      align-items: center;
      gap: 6px;
    }
    .controls button {
      border: 0;
      padding: 0;
      background: none;
      color: #fff;
      cursor: pointer;
    }
    .dot {
      width: 8px;
      height: 8px;
      border-radius: 50%;
      background: rgba(255, 255, 255, 0.5) !important;
    }
    .dot.active {
      background: #fff !important;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ChangelogCarouselComponent {
  readonly images = input<ChangelogImage[]>([]);
  readonly version = input('');
  readonly basePath = input('');

  readonly index = signal(0);
  protected readonly count = computed(() => this.images().length);

  constructor() {
    // A new list starts at its first picture.
    effect(() => {
      this.images();
      this.index.set(0);
    });
  }

  moveTo(index: number): void {
    this.index.set(carouselIndex(index, this.count()));
  }
}
