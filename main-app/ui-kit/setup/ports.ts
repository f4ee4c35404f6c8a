// The kit's view of application services it reads but does not own. The
// application binds each class to its real service (`useExisting`); tests bind
// small fakes. Only the members the kit uses are listed.
import type { Observable } from 'rxjs';

/** Dark-mode state of the theme. */
export abstract class ThemePort {
  /** Current dark-mode flag; emits the current value on subscription. */
  abstract readonly darkMode$: Observable<boolean>;
  abstract setDarkMode(dark: boolean): void;
}

export type DateFormatPreset = 'date' | 'dateTime' | 'dateTimeSeconds' | 'time';

/** Locale-aware date formatting. */
export abstract class DateFormatPort {
  abstract format(value: Date | number | string | null | undefined, preset?: DateFormatPreset): string;
}

/** An image of the edition with a variant for dark and one for light backgrounds. */
export interface ThemedImage {
  darkMode: string;
  lightMode: string;
  alt?: string;
  link?: string;
}

/** The parts of a configured tournament mode the kit draws. */
export interface ModeAppearance {
  name: string;
  /** Path of the mode's vector file (its group `icon` is drawn). */
  icon: string;
  /** Colour class name, for example `modi-red`. */
  color: string;
}

/** Read access to the edition's configuration. */
export abstract class AppConfigPort {
  abstract getModeConfig(mode: string): ModeAppearance | undefined;
  abstract getImage(id: string): ThemedImage | undefined;
  /** Fails for an unknown id. */
  abstract getImageUrl(id: string, dark: boolean): string;
}
