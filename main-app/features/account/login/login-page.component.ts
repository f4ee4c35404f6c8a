import { ChangeDetectionStrategy, Component, effect, inject, untracked } from '@angular/core';
import { ActivatedRoute, Router } from '@angular/router';

import { AuthenticationService, LOGIN_VIEW_STATES, type LoginViewState } from '../authentication.service';
import { LoginFormComponent } from './login-form.component';

/** Steps that continue a flow and so need a pending user name. */
const FLOW_STEPS: readonly LoginViewState[] = ['verify', 'confirm', 'newPassword'];

/** The step the query parameter `view` asks for, or undefined when it cannot be shown. */
export function requestedView(view: string | null, pendingUsername: string): LoginViewState | undefined {
  if (!view || !(LOGIN_VIEW_STATES as readonly string[]).includes(view)) return undefined;
  const state = view as LoginViewState;
  return FLOW_STEPS.includes(state) && !pendingUsername ? undefined : state;
}

/** The sign-in page: the form in a card; the address mirrors the step. */
@Component({
  selector: 'app-login',
  imports: [LoginFormComponent],
  template: `
    <div class="login-page">
      <section class="login-card">
        <app-login-form (success)="onSuccess()" />
      </section>
    </div>
  `,
  styles: `
    :host {
      display: block;
    }
    .login-page {
      position: fixed;
      inset: 0;
      overflow: auto;
      background: var(--background-bg-inverted);
    }
    .login-card {
      box-sizing: border-box;
      max-width: 440px;
      margin: 10vh auto 0;
      padding: 48px 48px 40px;
      border-radius: 8px;
      background: var(--background-bg-cards);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class LoginPageComponent {
  private readonly auth = inject(AuthenticationService);
  private readonly router = inject(Router);
  private readonly route = inject(ActivatedRoute);

  constructor() {
    const view = this.route.snapshot.queryParamMap.get('view');
    const state = requestedView(view, this.auth.pendingUsername());
    if (state) this.auth.changeViewState(state);
    else this.auth.resetLoginFlow();

    effect(() => {
      const step = this.auth.viewState();
      untracked(() => this.mirror(step));
    });
  }

  private mirror(step: LoginViewState): void {
    const wanted = step === 'login' ? null : step;
    const current = this.router.parseUrl(this.router.url).queryParams['view'] ?? null;
    if (current === wanted) return;
    void this.router.navigate([], {
      relativeTo: this.route,
      queryParams: { view: wanted },
      queryParamsHandling: 'merge',
      replaceUrl: true,
    });
  }

  protected onSuccess(): void {
    void this.router.navigate(['/list']);
  }
}
