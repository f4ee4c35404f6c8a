// The list page welcomes a signed-in user once per tab. Browser tests that are not about the
// welcome dialog start every tab as one that has already considered it.

/** The per-tab flag the list page reads at start. */
export const WELCOME_DIALOG_CHECKED_KEY = 'zel-welcome-dialog-checked';

/** What this helper needs of a browser context or page: a script run before the page's own. */
export interface InitScriptTarget {
  addInitScript<Arg>(script: (arg: Arg) => void, arg: Arg): Promise<unknown>;
}

/** Every page of the target starts with the welcome dialog considered in its tab. */
export function skipWelcomeDialog(target: InitScriptTarget): Promise<unknown> {
  return target.addInitScript((key: string) => {
    try {
      sessionStorage.setItem(key, 'true');
    } catch {
      // A page without storage (an error page) shows no list either.
    }
  }, WELCOME_DIALOG_CHECKED_KEY);
}
