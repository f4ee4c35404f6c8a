import { TestBed } from '@angular/core/testing';
import { Subject } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import type { Match } from '@zel/engine';

import type { TournamentService } from '../../../storage';
import {
  addDiscipline,
  closeTestTournament,
  loadTestEngine,
  openTestTournament,
  startDiscipline,
  until,
} from '../testing/live-tournament';
import { MatchesListComponent } from './match-lists.component';

/** An IntersectionObserver stand-in: the test says whether the observed list is on screen. */
function installIntersectionFake() {
  const callbacks: Array<(onScreen: boolean) => void> = [];
  vi.stubGlobal(
    'IntersectionObserver',
    class {
      constructor(callback: IntersectionObserverCallback) {
        callbacks.push((onScreen) =>
          callback(
            [{ isIntersecting: onScreen } as IntersectionObserverEntry],
            this as unknown as IntersectionObserver,
          ),
        );
      }
      observe(): void {}
      disconnect(): void {}
    },
  );
  return (onScreen: boolean) => callbacks.forEach((tell) => tell(onScreen));
}

describe('list of matches', () => {
  let service: TournamentService;
  let tellOnScreen: (onScreen: boolean) => void;
  beforeAll(loadTestEngine);
  beforeEach(() => (tellOnScreen = installIntersectionFake()));
  afterEach(async () => {
    vi.unstubAllGlobals();
    await closeTestTournament(service);
  });

  it('takes a new answer at once on screen, and out of sight only after the next frame is painted', async () => {
    service = await openTestTournament('zel:matchList01');
    await service.manager.prepareForCheckIn(0);
    const d = await startDiscipline(service, await addDiscipline(service, 'Singles', 6));
    const matches = service.reader.matchesByGroup(d.groupId) as Match[];
    const source = new Subject<Match[]>();
    const fixture = TestBed.createComponent(MatchesListComponent);
    fixture.componentRef.setInput('rows', 'next');
    fixture.componentRef.setInput('source', source);
    fixture.detectChanges();
    const host = fixture.nativeElement as HTMLElement;
    const shown = () => {
      fixture.detectChanges();
      return host.querySelectorAll('app-next-matches-row').length;
    };
    const frames = vi.spyOn(window, 'requestAnimationFrame');

    source.next(matches);
    expect(shown()).toBe(3);
    tellOnScreen(false);
    source.next(matches.slice(1));
    expect(shown()).toBe(3);
    expect(frames).toHaveBeenCalled();
    await until(() => shown() === 2, 'the list after the frame');
    // the newest of the answers given meanwhile is the one taken
    source.next(matches.slice(2));
    source.next(matches);
    await until(() => shown() === 3, 'the newest list');
    tellOnScreen(true);
    source.next(matches.slice(1));
    expect(shown()).toBe(2);
  });
});
