import { Injectable, type Type } from '@angular/core';

/** What the displays page takes from the tournament pages: their "more" menu. */
@Injectable({ providedIn: 'root', useFactory: () => new NoDisplaysPageMenu() })
export abstract class DisplaysPagePort {
  abstract readonly overflowMenu: Type<unknown> | null;
}

class NoDisplaysPageMenu extends DisplaysPagePort {
  readonly overflowMenu = null;
}
