// The user's public result page as the account pages and the rest of the app keep it.

export type ResultPageThemeId = 'light' | 'dark';

export interface ResultPageTheme {
  /** The address of the uploaded logo. */
  headerImage?: string;
}

export interface ResultPage {
  /** Empty while the user has no page. */
  _id: string;
  slug: string;
  userId: string;
  /** The site's display name. */
  name: string;
  themes: Partial<Record<ResultPageThemeId, ResultPageTheme>>;
}

export interface ResultPageState extends ResultPage {
  /** True once the service has answered, also when the user has no page. */
  loaded: boolean;
}

export const INITIAL_RESULT_PAGE_STATE: ResultPageState = {
  loaded: false,
  _id: '',
  slug: '',
  userId: '',
  name: '',
  themes: {},
};

/** The state with the fields of an answer merged in. */
export function mergeResultPage(
  state: ResultPageState,
  answer: Partial<ResultPage> | null | undefined,
): ResultPageState {
  const next: ResultPageState = { ...state, loaded: true };
  if (!answer || typeof answer !== 'object') return next;
  for (const field of ['_id', 'slug', 'userId', 'name'] as const) {
    if (typeof answer[field] === 'string') next[field] = answer[field];
  }
  if (answer.themes && typeof answer.themes === 'object') next.themes = { ...answer.themes };
  return next;
}
