import { ChangeDetectionStrategy, Component, input } from '@angular/core';

import type { Transaction } from '@zel/engine';

import { ChangeInfoComponent } from './change-info.component';

/** The changes of one transaction, one after the other. */
@Component({
  selector: 'app-transaction-info',
  imports: [ChangeInfoComponent],
  template: `
    @for (change of transaction().changes; track $index) {
      <app-change-info [change]="change" />
    }
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      gap: 4px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TransactionInfoComponent {
  readonly transaction = input.required<Transaction>();
}
