import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { ActivatedRoute } from '@angular/router';

/** Stands for a feature whose pages are not part of this build yet; names the route. */
@Component({
  selector: 'app-placeholder-page',
  template: `<main class="placeholder" [attr.data-route]="name">{{ name }}</main>`,
  styles: `
    .placeholder {
      padding: 48px;
      opacity: 0.7;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PlaceholderPage {
  protected readonly name: string = inject(ActivatedRoute).snapshot.data['placeholder'] ?? '';
}
