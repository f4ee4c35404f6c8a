// A discipline's name as the pages show it, read from the open tournament.
import { ChangeDetectionStrategy, Component, inject, input } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { EMPTY, map, switchMap } from 'rxjs';

import { TournamentServiceBase } from '../../storage';
import { disciplineDisplayName } from '../../ui-kit/providers';

/** A discipline's display name, followed live. */
@Component({
  selector: 'zel-discipline-name',
  host: { class: 'zel-discipline-name' },
  template: '{{ name() }}',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelDisciplineName {
  readonly disciplineId = input<string | undefined>(undefined);
  private readonly tournament = inject(TournamentServiceBase);
  protected readonly name = toSignal(
    toObservable(this.disciplineId).pipe(
      switchMap((id) => (id ? this.tournament.streams.disciplineById(id) : EMPTY)),
      map((discipline) => disciplineDisplayName(discipline as { name?: string; shortName?: string })),
    ),
    { initialValue: '' },
  );
}
