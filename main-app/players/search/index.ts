// The search framework of check-in, entry search and the player dialogs.
export {
  createSearchIndex,
  foldLatinLetters,
  normalizeSearchTerm,
  searchWords,
  type SearchIndex,
  type SearchTriple,
} from './search-index';
export * from './search-types';
export {
  buildSearchRows,
  createSearchSource,
  excludeSearchItems,
  limitSearchItems,
  withFixedSearchItems,
  withSearchHeader,
  type SearchRanker,
  type SearchSourceOptions,
} from './search-sources';
export { SearchModel, handleSearchKey, type SearchKeyResult, type SearchModelOptions } from './search-model';
export * from './search-items';
export * from './search-options';
export { SearchListComponent } from './search-list.component';
export { SEARCH_FIELD_SHAKE_MS, SearchFieldComponent, type SearchFieldSelection } from './search-field.component';
export { DB_PLAYERS_SOURCE_ID, DbPlayerSearchService, NO_DATABASE_COMMAND_ID } from './db-player-search.service';
export {
  CategoryMarksComponent,
  DbPlayerTagsComponent,
  categoryMark,
  sourceTag,
  type CategoryMark,
  type SourceTag,
} from './db-player-tags.component';
export { DbPlayerDetailsComponent, resolvePlayerDetails, type PlayerDetails } from './db-player-details.component';
export { SearchAutocompleteComponent } from './search-autocomplete.component';
