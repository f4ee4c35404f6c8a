import type { Observable } from 'rxjs';

/**
 * Names for the result dialog's header: all names of the given entries in one line, followed
 * live (a rename while the dialog is open shows at once). Bound to the entry names of the
 * open tournament by the application.
 */
export abstract class ResultEntryNames {
  abstract getStringFromIds(ids: ReadonlyArray<string | null | undefined>): Observable<string>;
}
