import { EnvironmentProviders, makeEnvironmentProviders } from '@angular/core';
import { provideNativeDateAdapter } from '@angular/material/core';
import { MAT_FORM_FIELD_DEFAULT_OPTIONS } from '@angular/material/form-field';

/**
 * What the kit's components need from the application: the native date
 * adapter of the date picker and the form-field defaults. (Angular Material
 * animates with CSS, so no animation module is needed.)
 */
export function provideZelKit(): EnvironmentProviders {
  return makeEnvironmentProviders([
    provideNativeDateAdapter(),
    { provide: MAT_FORM_FIELD_DEFAULT_OPTIONS, useValue: { appearance: 'outline', subscriptSizing: 'dynamic' } },
  ]);
}
