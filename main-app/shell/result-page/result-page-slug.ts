// The signed-in user's public result page as other parts of the app read it (the venue screens
// show its address). The account pages bind the real service; unbound, there is no page.
import { Injectable } from '@angular/core';
import { of, type Observable } from 'rxjs';

@Injectable({ providedIn: 'root', useFactory: () => new NoResultPage() })
export abstract class ResultPageSlugReader {
  /** The slug of the user's result page, "" while there is none; emits the current value on subscription. */
  abstract readonly slug$: Observable<string>;
}

class NoResultPage extends ResultPageSlugReader {
  readonly slug$ = of('');
}

/** The public address of a result page: the edition's base address, "/" and the slug; "" without a slug. */
export function resultPageAddress(liveResultsUrl: string, slug: string): string {
  return slug ? `${liveResultsUrl}/${slug}` : '';
}
