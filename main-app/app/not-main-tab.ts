import { ChangeDetectionStrategy, Component, DestroyRef, inject } from '@angular/core';
import { Router } from '@angular/router';
import { filter } from 'rxjs';

import { TabMasterElectionService } from '../storage';
import { ZelButton, ZelMarkdown, ZelThemeImage } from '../ui-kit';

/** Shown in a tab that is not the main tab; returns to "/" once this tab becomes main. */
@Component({
  selector: 'app-not-main-tab',
  imports: [ZelButton, ZelMarkdown, ZelThemeImage],
  template: `
    <div class="not-main-tab">
      <zel-theme-image class="logo" imageId="logoSmall" limit="width" />
      <section class="card">
        <zel-markdown text="COMMON-NOT_MAIN_TAB" />
        <zel-button
          class="reload"
          appearance="primary"
          color="primary"
          size="large"
          label="COMMON-RELOAD"
          (click)="reload()"
        />
      </section>
    </div>
  `,
  styles: `
    .not-main-tab {
      min-height: 100vh;
      display: flex;
      flex-direction: column;
      align-items: center;
      justify-content: center;
      gap: 24px;
    }
    .logo {
      width: 40px;
    }
    .card {
      max-width: 480px;
      padding: 32px;
      border-radius: 8px;
      background: var(--background-bg-cards);
      display: flex;
      flex-direction: column;
      align-items: center;
      gap: 16px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class NotMainTabPage {
  private readonly router = inject(Router);

  constructor() {
    const subscription = inject(TabMasterElectionService)
      .isMain$.pipe(filter((main) => main === true))
      .subscribe(() => void this.router.navigate(['/']));
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  protected reload(): void {
    void this.router.navigate(['/']);
  }
}
