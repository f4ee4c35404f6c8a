import { Directive, TemplateRef, ViewContainerRef, computed, effect, inject } from '@angular/core';

import { AuthenticationService } from '../../account';
import { AppConfigService } from '../../../shell';

/** Renders its content in the table-soccer edition for users with the flag `ravk`; follows user changes. */
@Directive({ selector: '[appRavkOnly]' })
export class RavkOnlyDirective {
  private readonly template = inject(TemplateRef);
  private readonly container = inject(ViewContainerRef);
  private readonly auth = inject(AuthenticationService);
  private readonly tableSoccer = inject(AppConfigService).getSport() === 'table_soccer';
  private readonly shown = computed(() => this.tableSoccer && this.auth.user()?.ravk === true);

  constructor() {
    effect(() => {
      const show = this.shown();
      if (show && this.container.length === 0) this.container.createEmbeddedView(this.template);
      if (!show) this.container.clear();
    });
  }
}
