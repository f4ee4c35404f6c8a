// Translations: the loader's files, the ICU compiler options and the providers.
export * from './translations';
