// The statistics tab: for one stage, how often each two entries played together
// and against each other, their matches and their byes.
import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';

import { TournamentService } from '../../../storage';
import { buildMatrix } from './debug-actions';

@Component({
  selector: 'app-debug-statistics',
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <select #stageSelect class="stage" (change)="stageId.set(stageSelect.value)">
      @for (s of stages; track s._id) {
        <option [value]="s._id" [selected]="s._id === stageId()">{{ s.label }}</option>
      }
    </select>
    @if (!stageId()) {
      <p class="no-stage">Select a stage to view statistics.</p>
    } @else if (matrix(); as m) {
      <p class="legend">
        <span class="together">■</span> played together <span class="against">■</span> played against
        <span class="bye">■</span> byes · diagonal = total matches played
      </p>
      <table>
        <thead>
          <tr>
            <th class="corner"></th>
            @for (p of m.players; track p.id) {
              <th class="vertical">
                <span>{{ p.name }}</span>
              </th>
            }
            <th class="vertical"><span>Byes</span></th>
          </tr>
        </thead>
        <tbody>
          @for (p of m.players; track p.id; let i = $index) {
            <tr>
              <th class="row-head">{{ p.name }} ({{ p.totalMatches }})</th>
              @for (q of m.players; track q.id; let j = $index) {
                @if (i === j) {
                  <td class="diagonal">{{ p.totalMatches }}</td>
                } @else {
                  <td [class.hit]="m.with[i][j] > 0 || m.against[i][j] > 0">
                    <span class="together" [class.zero]="m.with[i][j] === 0">{{ m.with[i][j] }}</span>
                    <span class="against" [class.zero]="m.against[i][j] === 0">{{ m.against[i][j] }}</span>
                  </td>
                }
              }
              <td class="bye">{{ p.byes }}</td>
            </tr>
          }
        </tbody>
      </table>
    }
  `,
  styles: `
    .together {
      color: #2e7d32;
    }
    .against {
      color: #c62828;
    }
    .bye {
      color: #1565c0;
    }
    .zero {
      opacity: 0.3;
    }
    table {
      border-collapse: collapse;
      font-size: 12px;
    }
    th,
    td {
      border: 1px solid #8883;
      padding: 2px 4px;
      text-align: center;
    }
    td span + span {
      margin-left: 4px;
    }
    .hit {
      background: #8882;
    }
    .diagonal {
      font-weight: 700;
    }
    .vertical span {
      writing-mode: vertical-rl;
      transform: rotate(180deg);
      white-space: nowrap;
    }
    .row-head {
      text-align: left;
      white-space: nowrap;
    }
  `,
})
export class DebugStatisticsComponent {
  private readonly reader = inject(TournamentService).reader;

  readonly stages = this.reader
    .disciplinesByTournament(this.reader.tournamentId())
    .flatMap((d) =>
      this.reader.stagesByDiscipline(d._id).map((s) => ({ _id: s._id, label: `${d.name ?? ''}: ${s.name ?? ''}` })),
    )
    .filter((s, i, all) => all.findIndex((o) => o._id === s._id) === i);
  readonly stageId = signal(this.stages[0]?._id ?? '');
  readonly matrix = computed(() =>
    this.stageId()
      ? buildMatrix(this.reader.matchesByStage(this.stageId()), (id) => this.reader.simpleEntryById(id)?.name)
      : undefined,
  );
}
