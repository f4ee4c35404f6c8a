// The swiss tab: how fair the pairings of a swiss stage's first group were, round by
// round, as a table, and the pairing graph drawn with sigma.
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  Injector,
  afterNextRender,
  computed,
  effect,
  inject,
  signal,
} from '@angular/core';

import { AppLogger, SwissDebugInfo, type PairingGraph, type Stage, type TournamentReader } from '@zel/engine';
import { TournamentService } from '../../../storage';

/** Whether a stage is a swiss system: its first group's mode, else the stage's mode. */
export function isSwissStage(reader: TournamentReader, stage: Stage): boolean {
  const group = reader.groupsByStage(stage._id)[0];
  return (group?.tournamentMode ?? stage.tournamentMode) === 'swiss';
}

const twoDecimals = (n: number) => String(Math.round(n * 100) / 100);

interface SigmaLike {
  kill(): void;
}

@Component({
  selector: 'app-debug-swiss',
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <div class="toolbar">
      <select #disciplineSelect class="discipline" (change)="chooseDiscipline(disciplineSelect.value)">
        @for (d of disciplines; track d._id) {
          <option [value]="d._id" [selected]="d._id === disciplineId()">{{ d.name }}</option>
        }
      </select>
      <select #stageSelect class="stage" (change)="stageId.set(stageSelect.value)">
        @for (s of stages(); track s._id) {
          <option [value]="s._id" [selected]="s._id === stageId()">{{ s.name }}</option>
        }
      </select>
      <button type="button" class="view-table" [class.active]="view() === 'table'" (click)="view.set('table')">
        <span class="material-icons">table_chart</span> table
      </button>
      <button type="button" class="view-graph" [class.active]="view() === 'graph'" (click)="view.set('graph')">
        <span class="material-icons">hub</span> graph
      </button>
    </div>
    @if (!groupId()) {
      <p class="not-swiss">The selected stage is not a swiss system.</p>
    } @else if (view() === 'table') {
      @for (round of rounds(); track round.roundIndex) {
        <h4>Round {{ round.roundIndex + 1 }}</h4>
        <p class="summary">
          max diff {{ round.maxDiff }} · avg diff {{ fmt(round.avgDiff) }} · {{ round.numUnequal }} unequal pairings
        </p>
        <table>
          <thead>
            <tr>
              <th>Entry</th>
              <th>Pts</th>
              <th>Opponent</th>
              <th>Pts</th>
              <th>Diff</th>
            </tr>
          </thead>
          <tbody>
            @for (m of round.matches; track $index) {
              <tr [class.unequal]="m.pointsDiff > 0" [class.bye]="m.isBye">
                <td>{{ m.entryA.name }}</td>
                <td>{{ m.entryA.points }}</td>
                @if (m.isBye) {
                  <td>Bye</td>
                  <td>–</td>
                  <td>–</td>
                } @else {
                  <td>{{ m.entryB?.name }}</td>
                  <td>{{ m.entryB?.points }}</td>
                  <td>{{ m.pointsDiff }}</td>
                }
              </tr>
            }
          </tbody>
        </table>
      } @empty {
        <p class="no-rounds">No rounds yet.</p>
      }
    } @else {
      <div class="graph"></div>
    }
  `,
  styles: `
    .toolbar {
      display: flex;
      gap: 8px;
      margin-bottom: 8px;
      align-items: center;
    }
    .active {
      font-weight: 700;
    }
    table {
      border-collapse: collapse;
      font-size: 12px;
      margin-bottom: 12px;
    }
    th,
    td {
      padding: 2px 8px;
      text-align: left;
      border-bottom: 1px solid #8883;
    }
    tr.unequal td {
      background: rgba(230, 160, 0, 0.25);
    }
    tr.bye td {
      opacity: 0.5;
    }
    .graph {
      width: 100%;
      height: 60vh;
      min-height: 300px;
    }
  `,
})
export class DebugSwissComponent {
  private readonly logger = AppLogger.get('DebugSwissComponent');
  private readonly tournaments = inject(TournamentService);
  private readonly reader = this.tournaments.reader;
  private readonly info = new SwissDebugInfo(this.reader);
  private readonly injector = inject(Injector);
  private readonly element = inject<ElementRef<HTMLElement>>(ElementRef);
  private sigma: SigmaLike | undefined;
  private drawRun = 0;

  readonly disciplines = this.reader.disciplinesByTournament(this.reader.tournamentId());
  readonly disciplineId = signal(this.disciplines[0]?._id ?? '');
  readonly stageId = signal('');
  readonly view = signal<'table' | 'graph'>('table');

  readonly stages = computed(() => (this.disciplineId() ? this.reader.stagesByDiscipline(this.disciplineId()) : []));
  readonly groupId = computed(() => {
    const stage = this.stages().find((s) => s._id === this.stageId());
    if (!stage || !isSwissStage(this.reader, stage)) return '';
    return this.reader.groupsByStage(stage._id)[0]?._id ?? '';
  });
  readonly rounds = computed(() => (this.groupId() ? this.info.getSwissFairnessRounds(this.groupId()) : []));
  readonly graphData = computed<PairingGraph | undefined>(() =>
    this.groupId() ? this.info.getSwissSigmaData(this.groupId()) : undefined,
  );

  constructor() {
    this.chooseDiscipline(this.disciplineId());
    // Redrawn after every render that follows a change of the view or the data.
    effect(() => {
      this.view();
      this.graphData();
      afterNextRender(() => this.redraw(), { injector: this.injector });
    });
    inject(DestroyRef).onDestroy(() => this.release());
  }

  /** Chooses a discipline and its first swiss stage, else its first stage. */
  chooseDiscipline(disciplineId: string): void {
    this.disciplineId.set(disciplineId);
    const stages = disciplineId ? this.reader.stagesByDiscipline(disciplineId) : [];
    const swiss = stages.find((s) => isSwissStage(this.reader, s));
    this.stageId.set((swiss ?? stages[0])?._id ?? '');
  }

  fmt(n: number): string {
    return twoDecimals(n);
  }

  private redraw(): void {
    const host = this.element.nativeElement.querySelector<HTMLElement>('.graph');
    const data = this.graphData();
    if (host && data && this.view() === 'graph') void this.draw(host, data);
    else this.release();
  }

  private async draw(host: HTMLElement, data: PairingGraph): Promise<void> {
    const run = ++this.drawRun;
    const [{ default: Graph }, { default: Sigma }] = await Promise.all([import('graphology'), import('sigma')]);
    if (run !== this.drawRun || !host.isConnected) return;
    this.release();
    const graph = new Graph({ multi: false, type: 'undirected' });
    for (const node of data.nodes) {
      graph.addNode(node.id, { label: node.label, x: node.x, y: node.y, size: node.size, color: node.color });
    }
    for (const edge of data.edges) {
      if (!graph.hasNode(edge.source) || !graph.hasNode(edge.target) || graph.hasEdge(edge.source, edge.target))
        continue;
      graph.addEdgeWithKey(edge.id, edge.source, edge.target, {
        label: edge.label,
        color: edge.color,
        size: edge.size,
      });
    }
    try {
      this.sigma = new Sigma(graph, host, { renderEdgeLabels: true });
    } catch (error) {
      this.logger.error('Could not draw the pairing graph', error);
    }
  }

  private release(): void {
    this.sigma?.kill();
    this.sigma = undefined;
  }
}
