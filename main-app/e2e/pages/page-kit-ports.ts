// The UI kit's ports as the test and benchmark pages bind them: the theme follows the document's
// `zel-dark` class, dates are ISO text, and no edition configuration or images.
import type { Provider } from '@angular/core';
import { BehaviorSubject } from 'rxjs';

import { AppConfigPort, DateFormatPort, ThemePort } from '../../ui-kit/setup/ports';

class PageTheme extends ThemePort {
  readonly darkMode$ = new BehaviorSubject(document.documentElement.classList.contains('zel-dark'));
  setDarkMode(dark: boolean): void {
    document.documentElement.classList.toggle('zel-dark', dark);
    this.darkMode$.next(dark);
  }
}
class PageDates extends DateFormatPort {
  format(value: Date | number | string | null | undefined): string {
    return value === null || value === undefined || value === '' ? '' : new Date(value).toISOString();
  }
}
class PageConfig extends AppConfigPort {
  getModeConfig() {
    return undefined;
  }
  getImage() {
    return undefined;
  }
  getImageUrl(): string {
    return '';
  }
}

export function pageKitPorts(): Provider[] {
  return [
    { provide: ThemePort, useClass: PageTheme },
    { provide: DateFormatPort, useClass: PageDates },
    { provide: AppConfigPort, useClass: PageConfig },
  ];
}
