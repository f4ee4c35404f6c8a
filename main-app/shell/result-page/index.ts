// The user's public result page as the rest of the app reads it.
export { ResultPageSlugReader, resultPageAddress } from './result-page-slug';
