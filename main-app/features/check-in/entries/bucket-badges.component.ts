// The bucket badges of an entry row (with the menu that changes a bucket) and the legend that
// counts the entries per bucket.
import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { MatMenuModule } from '@angular/material/menu';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { combineLatest, of, switchMap } from 'rxjs';

import {
  AppLogger,
  type Bucket,
  type BucketAssignment,
  type BucketCategoryRecord,
  type DisciplineId,
  type EntryId,
  type EntryRelation,
  type PreRegistration,
  type Stage,
} from '@zel/engine';

import { TournamentServiceBase } from '../../../storage';
import { ZelBucketBadge, ZelCard, safeInstant } from '../../../ui-kit';
import type { LiveTournament } from '../entry-name';
import { safeStream } from './live';

/** The badge of an unassigned category. */
export const NOT_SET_BADGE = { color: 'muted', code: '–' };

/** The stage's bucket categories (none when absent). */
export function bucketCategories(stage: Pick<Stage, 'options'> | null | undefined): BucketCategoryRecord[] {
  return stage?.options?.bucketCategories ?? [];
}

/** The bucket assigned in the category, if any. */
export function assignedBucket(
  category: BucketCategoryRecord,
  assignments: readonly BucketAssignment[],
): Bucket | undefined {
  const bucketId = assignments.find((a) => a.categoryId === category.categoryId)?.bucketId;
  return bucketId ? category.buckets.find((b) => b.bucketId === bucketId) : undefined;
}

/** The assignments after choosing a bucket (or "Not Set": null) in one category; the others stay. */
export function changedAssignments(
  assignments: readonly BucketAssignment[],
  categoryId: string,
  bucketId: string | null,
): BucketAssignment[] {
  const kept = assignments.filter((a) => a.categoryId !== categoryId);
  return bucketId ? [...kept, { categoryId, bucketId }] : kept;
}

/** The translation key of a bucket category's name. */
export const categoryNameKey = (categoryId: string) => `CHECK_IN-BUCKET_CATEGORY-${categoryId}`;

type WithMeta = Pick<EntryRelation | PreRegistration, 'entryMeta'>;

const assignmentsOf = (record: WithMeta | null | undefined): BucketAssignment[] =>
  record?.entryMeta?.bucketAssignments ?? [];

@Component({
  selector: 'app-check-in-bucket-badges',
  imports: [MatMenuModule, TranslatePipe, ZelBucketBadge],
  host: { class: 'app-check-in-bucket-badges' },
  template: `
    @for (badge of badges(); track badge.category.categoryId) {
      <button
        type="button"
        class="badge-button"
        data-testid="bucket-badge"
        [attr.data-category]="badge.category.categoryId"
        [matMenuTriggerFor]="menu"
      >
        <zel-bucket-badge [color]="badge.color" [code]="badge.code" />
      </button>
      <mat-menu #menu="matMenu" class="zel-menu">
        <div class="menu-title">
          {{ 'CHECK_IN-MENU-CHANGE_CATEGORY' | translate: { category: categoryName(badge.category) } }}
        </div>
        @for (bucket of badge.category.buckets; track bucket.bucketId) {
          <button
            mat-menu-item
            data-testid="bucket-choice"
            [attr.data-bucket]="bucket.bucketId"
            (click)="choose(badge.category.categoryId, bucket.bucketId)"
          >
            <zel-bucket-badge [color]="bucket.color ?? 'muted'" [code]="bucket.code ?? ''" />
            {{ bucket.name ?? '' }}
          </button>
        }
        <button
          mat-menu-item
          data-testid="bucket-choice"
          data-bucket=""
          (click)="choose(badge.category.categoryId, null)"
        >
          <zel-bucket-badge color="muted" code="–" />
          {{ 'COMMON-NOT_SET' | translate }}
        </button>
      </mat-menu>
    }
  `,
  styles: `
    :host {
      display: inline-flex;
      gap: 2px;
    }
    .badge-button {
      padding: 0;
      border: none;
      background: none;
      cursor: pointer;
    }
    .menu-title {
      padding: 8px 16px;
      font-size: 12px;
      font-weight: 600;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CheckInBucketBadgesComponent {
  private readonly logger = AppLogger.get('CheckInBucketBadgesComponent');
  private readonly tournament = inject(TournamentServiceBase) as LiveTournament;
  private readonly translate = inject(TranslateService);

  readonly entryId = input.required<EntryId>();
  readonly disciplineId = input.required<DisciplineId>();
  readonly stage = input<Stage | undefined>(undefined);
  readonly isPreRegistration = input(false);

  private readonly record = toSignal(
    combineLatest([
      toObservable(this.entryId),
      toObservable(this.disciplineId),
      toObservable(this.isPreRegistration),
    ]).pipe(
      switchMap(([entryId, disciplineId, pre]) => {
        const tournamentId = this.tournament.tournamentId;
        return safeStream<WithMeta | null>(
          () =>
            pre
              ? this.tournament.streams.preRegistrationByEntryIdAndDiscipline(tournamentId, entryId, disciplineId)
              : this.tournament.streams.directAssignmentByEntryIdAndDiscipline(tournamentId, entryId, disciplineId),
          null,
        );
      }),
    ),
    { initialValue: null },
  );
  private readonly assignments = computed(() => assignmentsOf(this.record()));

  protected readonly badges = computed(() =>
    bucketCategories(this.stage()).map((category) => {
      const bucket = assignedBucket(category, this.assignments());
      return {
        category,
        color: bucket ? (bucket.color ?? NOT_SET_BADGE.color) : NOT_SET_BADGE.color,
        code: bucket ? (bucket.code ?? NOT_SET_BADGE.code) : NOT_SET_BADGE.code,
      };
    }),
  );

  protected categoryName(category: BucketCategoryRecord): string {
    return (safeInstant(this.translate, categoryNameKey(category.categoryId)) || category.categoryId).toUpperCase();
  }

  async choose(categoryId: string, bucketId: string | null): Promise<void> {
    const list = changedAssignments(this.assignments(), categoryId, bucketId);
    const manager = this.tournament.manager;
    try {
      if (this.isPreRegistration())
        await manager.updatePreRegistrationBuckets(this.entryId(), this.disciplineId(), list);
      else await manager.updateEntryBuckets(this.entryId(), this.disciplineId(), list);
    } catch (error) {
      this.logger.error('Error updating buckets', error);
    }
  }
}

export interface LegendColumn {
  category: BucketCategoryRecord;
  lines: { bucket: Bucket; count: number }[];
  notSet: number;
}

/** One column per category: the entries holding each bucket and those without one. */
export function legendColumns(
  categories: readonly BucketCategoryRecord[],
  records: readonly WithMeta[],
): LegendColumn[] {
  return categories.map((category) => {
    const held = records.map((r) => assignedBucket(category, assignmentsOf(r))?.bucketId);
    return {
      category,
      lines: category.buckets.map((bucket) => ({ bucket, count: held.filter((id) => id === bucket.bucketId).length })),
      notSet: held.filter((id) => id === undefined).length,
    };
  });
}

@Component({
  selector: 'app-check-in-bucket-legend',
  imports: [TranslatePipe, ZelBucketBadge, ZelCard],
  host: { class: 'app-check-in-bucket-legend' },
  template: `
    <zel-card>
      <div class="columns">
        @for (column of columns(); track column.category.categoryId) {
          <div class="column" data-testid="legend-column">
            <div class="column-title">{{ categoryTitle(column.category) }}</div>
            @for (line of column.lines; track line.bucket.bucketId) {
              <div class="line" data-testid="legend-line">
                <zel-bucket-badge [color]="line.bucket.color ?? 'muted'" [code]="line.bucket.code ?? ''" />
                <span class="name">{{ line.bucket.name ?? '' }}</span>
                <span class="count">{{ line.count }}</span>
              </div>
            }
            <div class="line" data-testid="legend-line">
              <zel-bucket-badge color="muted" code="–" />
              <span class="name">{{ 'COMMON-NOT_SET' | translate }}</span>
              <span class="count">{{ column.notSet }}</span>
            </div>
          </div>
        }
      </div>
    </zel-card>
  `,
  styles: `
    .columns {
      display: flex;
      gap: 24px;
    }
    .column-title {
      font-weight: 600;
      margin-bottom: 4px;
    }
    .line {
      display: flex;
      align-items: center;
      gap: 8px;
    }
    .name {
      flex: 1;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CheckInBucketLegendComponent {
  private readonly tournament = inject(TournamentServiceBase);
  private readonly translate = inject(TranslateService);

  readonly disciplineId = input.required<DisciplineId>();
  readonly stage = input<Stage | undefined>(undefined);
  readonly isPreRegistration = input(false);

  private readonly records = toSignal(
    combineLatest([toObservable(this.disciplineId), toObservable(this.isPreRegistration)]).pipe(
      switchMap(([disciplineId, pre]) =>
        disciplineId
          ? safeStream<WithMeta[]>(
              () =>
                pre
                  ? this.tournament.streams.preRegistrationsByDiscipline(disciplineId)
                  : this.tournament.streams.assignmentsByDiscipline(disciplineId),
              [],
            )
          : of([]),
      ),
    ),
    { initialValue: [] as WithMeta[] },
  );
  protected readonly columns = computed(() => {
    const stage = this.stage();
    // Relations of earlier or later stages of the discipline count in their own stage only.
    const records = this.records().filter((r) => {
      const stageId = (r as { stageId?: string }).stageId;
      return !stage || stageId === undefined || stageId === stage._id;
    });
    return legendColumns(bucketCategories(stage), records);
  });

  protected categoryTitle(category: BucketCategoryRecord): string {
    return safeInstant(this.translate, categoryNameKey(category.categoryId)) || category.categoryId;
  }
}
