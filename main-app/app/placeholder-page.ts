import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { ActivatedRoute, Router } from '@angular/router';

import { ChangelogLinkComponent, SidebarComponent, ZelHeaderComponent } from '../shell';

/**
 * Stands for a feature whose pages are not part of this build yet; names the route. With the
 * route data `framed`, it sits in the page frame with the version link that opens the changelog.
 */
@Component({
  selector: 'app-placeholder-page',
  imports: [ChangelogLinkComponent, SidebarComponent, ZelHeaderComponent],
  template: `
    @if (framed) {
      <app-sidebar (logoClicked)="toList()">
        <zel-header [headline]="name" [disableTranslation]="true">
          <main class="placeholder" [attr.data-route]="name">{{ name }}</main>
          <zel-changelog-link class="version-link" />
        </zel-header>
      </app-sidebar>
    } @else {
      <main class="placeholder" [attr.data-route]="name">{{ name }}</main>
    }
  `,
  styles: `
    .placeholder {
      padding: 48px;
      opacity: 0.7;
    }
    .version-link {
      position: fixed;
      right: 16px;
      bottom: 8px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PlaceholderPage {
  private readonly router = inject(Router);
  private readonly data = inject(ActivatedRoute).snapshot.data;
  protected readonly name: string = this.data['placeholder'] ?? '';
  protected readonly framed = this.data['framed'] === true;

  protected toList(): void {
    void this.router.navigate(['/list']);
  }
}
