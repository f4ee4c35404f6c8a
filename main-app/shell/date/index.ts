// Dates, times and durations in the user's locale, and the framework's locale id.
export { DateFormatService, formatDuration, loadDateLibraryLocale, type DatePreset } from './date-format.service';
export { pickLocale, preferredLocales, localeIdFactory, frameworkLocaleId, LANGUAGE_STORAGE_KEY } from './locale';
