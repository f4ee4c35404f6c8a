import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { ReactiveFormsModule } from '@angular/forms';
import { TranslatePipe } from '@ngx-translate/core';
import { map, startWith, switchMap } from 'rxjs';

import { TournamentService } from '../../../storage';
import { ZelNumberSelect } from '../../../ui-kit';
import { treeCountOptions, type EliminationTreesForm, type TreeForm } from './elimination-forms';
import { TreeConfigFormComponent } from './tree-config-form.component';

/** Maximum number of trees a discipline may be split into. */
export const MAX_ELIMINATION_TREES = 20;

/** The trees of one discipline: how many, then one form per tree. */
@Component({
  selector: 'app-create-trees-form',
  imports: [ReactiveFormsModule, TranslatePipe, TreeConfigFormComponent, ZelNumberSelect],
  host: { class: 'app-create-trees-form' },
  template: `
    <h3 class="heading">
      @if (sharedPreliminary()) {
        [{{ discipline()?.shortName }}] {{ discipline()?.name }}
      } @else {
        {{ 'TOURNAMENT_SETUP-HEADER-ELIMINATION_SETTINGS' | translate }}
      }
    </h3>
    <div [formGroup]="form().main">
      <zel-number-select
        formControlName="numberOfTrees"
        label="TOURNAMENT_SETUP-FORM_HEADLINE-NUM_ELIMINATIONS"
        optionLabel="TOURNAMENT_SETUP-SELECT_OPTION-NUM_TREES"
        [options]="countOptions()"
        data-testid="num-trees"
      />
    </div>
    @for (tree of trees(); track tree) {
      <app-tree-config-form [form]="tree" [numEntries]="form().numEntries" [singlePlayer]="singlePlayer()" />
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CreateTreesFormComponent {
  readonly form = input.required<EliminationTreesForm>();
  readonly singlePlayer = input(false);
  readonly sharedPreliminary = input(false);

  private readonly tournament = inject(TournamentService);
  /** The tree forms, again after every change of the tree count. */
  protected readonly trees = toSignal(
    toObservable(this.form).pipe(
      switchMap((form) =>
        form.update$.pipe(
          startWith(null),
          map(() => [...form.trees.controls]),
        ),
      ),
    ),
    { initialValue: [] as TreeForm[] },
  );
  protected readonly discipline = computed(() => this.tournament.reader.disciplineOrNullById(this.form().disciplineId));
  protected readonly countOptions = computed(() =>
    treeCountOptions(this.tournament.reader.maxNumEliminationTrees(this.form().disciplineId, MAX_ELIMINATION_TREES)),
  );
}
