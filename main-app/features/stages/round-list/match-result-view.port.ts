import { Injectable, type Type } from '@angular/core';

/**
 * The result badge of the match pages, shown in the centre of a played row. It takes the match's
 * `encounters` as its one input. Unbound, the row shows the result as plain "a : b" text.
 */
@Injectable({ providedIn: 'root', useFactory: () => ({ component: null }) })
export abstract class MatchResultViewPort {
  abstract readonly component: Type<unknown> | null;
}
