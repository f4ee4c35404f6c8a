import { Pipe, PipeTransform, inject } from '@angular/core';

import { DateFormatPort, DateFormatPreset } from '../setup/ports';

/** A date formatted in the user's locale with a preset (impure: follows the language). */
@Pipe({ name: 'zelDate', pure: false })
export class ZelDatePipe implements PipeTransform {
  private readonly dates = inject(DateFormatPort);

  transform(value: Date | number | string | null | undefined, preset: DateFormatPreset = 'date'): string {
    return this.dates.format(value, preset);
  }
}
