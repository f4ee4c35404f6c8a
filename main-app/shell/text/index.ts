// Small text functions shared by the features.
export { slugify } from './slugify';
