import { DestroyRef, Injectable, inject, signal } from '@angular/core';
import { ActivatedRouteSnapshot, NavigationEnd, Params, Router } from '@angular/router';
import { BehaviorSubject, filter, type Observable } from 'rxjs';

export interface RouterState {
  /** The address split at "/", empty parts dropped (query and fragment left out). */
  url: string[];
  /** The parameters of the whole active route chain, deeper values winning. */
  params: Params;
  queryParams: Params;
}

/** Splits an address into its path parts. */
export function urlParts(url: string): string[] {
  return url
    .split(/[?#]/, 1)[0]
    .split('/')
    .filter((part) => part !== '');
}

/** The current route, recomputed after every completed navigation. */
@Injectable({ providedIn: 'root' })
export class RouterStateService {
  private readonly router = inject(Router);
  private readonly current = signal<RouterState>(this.compute());
  private readonly current$ = new BehaviorSubject<RouterState>(this.current());

  readonly state = this.current.asReadonly();
  readonly state$: Observable<RouterState> = this.current$.asObservable();

  constructor() {
    const subscription = this.router.events.pipe(filter((e) => e instanceof NavigationEnd)).subscribe(() => {
      const state = this.compute();
      this.current.set(state);
      this.current$.next(state);
    });
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  private compute(): RouterState {
    const params: Params = {};
    let route: ActivatedRouteSnapshot | null = this.router.routerState.snapshot.root;
    while (route) {
      Object.assign(params, route.params);
      route = route.firstChild;
    }
    return {
      url: urlParts(this.router.url),
      params,
      queryParams: { ...this.router.routerState.snapshot.root.queryParams },
    };
  }
}
