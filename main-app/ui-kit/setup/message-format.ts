import type { MessageFormatConfig } from 'ngx-translate-messageformat-compiler';

/** ICU MessageFormat, compiled per language: strict plural keys, lenient "#", USD, no formatters, no bidi marks. */
export const MESSAGE_FORMAT_OPTIONS: MessageFormatConfig = {
  biDiSupport: false,
  formatters: {},
  strictNumberSign: false,
  currency: 'USD',
  strictPluralKeys: true,
};
