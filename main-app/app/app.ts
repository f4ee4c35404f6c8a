import { ChangeDetectionStrategy, Component, DestroyRef, Injector, afterNextRender, inject } from '@angular/core';
import { NavigationEnd, NavigationError, Router, RouterOutlet } from '@angular/router';
import { TranslateService } from '@ngx-translate/core';
import { filter, take } from 'rxjs';

import { AppConfigService, ThemeService } from '../shell';

/** Fades the splash screen out and removes it. */
function removeSplashScreen(): void {
  const splash = document.getElementById('startscreen');
  if (!splash) return;
  splash.style.transition = 'opacity 0.2s ease-out';
  splash.style.opacity = '0';
  setTimeout(() => splash.remove(), 200);
}

/**
 * The skeleton's root: applies the edition's colours, loads its first
 * language and removes the splash after the first navigation. The full root
 * component (language choice, user theme, services) replaces it.
 */
@Component({
  selector: 'app-root',
  imports: [RouterOutlet],
  template: '<router-outlet />',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class App {
  private readonly injector = inject(Injector);

  constructor() {
    const appConfig = inject(AppConfigService);
    const translate = inject(TranslateService);
    const language = appConfig.getSupportedLanguages()[0]?.code ?? 'en';
    translate.setFallbackLang(language);
    translate.use(language);
    inject(ThemeService).setPrimaryColors(appConfig.getTheme().colors);

    const subscription = inject(Router)
      .events.pipe(
        filter((e) => e instanceof NavigationEnd || e instanceof NavigationError),
        take(1),
      )
      .subscribe(() => afterNextRender(() => removeSplashScreen(), { injector: this.injector }));
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }
}
