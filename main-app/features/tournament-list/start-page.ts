import { ChangeDetectionStrategy, Component, signal } from '@angular/core';

import { newId } from '@zel/engine';

/** The start page. For now it proves that the engine answers inside the page. */
@Component({
  selector: 'app-start-page',
  template: `
    <main class="start">
      <h1>Morvalen</h1>
      <p>
        Engine ready. Sample id: <code data-testid="engine-id">{{ sampleId() }}</code>
      </p>
    </main>
  `,
  styles: `
    .start {
      padding: 2rem;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class StartPage {
  readonly sampleId = signal(newId());
}
