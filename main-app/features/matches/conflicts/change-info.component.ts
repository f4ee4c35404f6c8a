import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { NO_PARTNER_ENTRY_ID, type Change, type Match, type MatchSide } from '@zel/engine';

import { TournamentService } from '../../../storage';
import { ZelEntryNamePlaceholder } from '../../../ui-kit';

type Detail =
  | { kind: 'lines'; lines: string[] }
  | { kind: 'match'; entries: MatchSide[]; points?: [number, number]; state?: string }
  | { kind: 'matches'; matches: Array<{ entries?: MatchSide[]; label?: string }> }
  | { kind: 'entry'; entryId: string }
  | { kind: 'none' };

function str(value: unknown): string {
  return typeof value === 'string' ? value : value === undefined || value === null ? '' : String(value);
}

/** One change of a transaction: its heading and, for a few change types, what it touched. */
@Component({
  selector: 'app-change-info',
  imports: [TranslatePipe, ZelEntryNamePlaceholder],
  template: `
    <div class="change-heading">{{ 'SYNC-CHANGE-' + change().change | translate }}</div>
    @let d = detail();
    @switch (d.kind) {
      @case ('lines') {
        @for (line of d.lines; track $index) {
          <div class="change-line">{{ line }}</div>
        }
      }
      @case ('match') {
        <div class="change-match">
          @for (entry of d.entries; track $index) {
            <span class="side">
              <zel-entry-name-placeholder [entryId]="entry" />
              @if (d.points; as points) {
                <span class="points">{{ points[$index] }}</span>
              }
            </span>
          }
          @if (d.state; as state) {
            <span class="tag grey">{{ state }}</span>
          }
        </div>
      }
      @case ('matches') {
        @for (m of d.matches; track $index) {
          <div class="change-match">
            @if (m.entries) {
              <zel-entry-name-placeholder [entryId]="m.entries[0] ?? ''" />
              <span class="vs">{{ 'COMMON-VS' | translate }}</span>
              <zel-entry-name-placeholder [entryId]="m.entries[1] ?? ''" />
            } @else {
              <span>{{ m.label }}</span>
            }
          </div>
        }
      }
      @case ('entry') {
        <zel-entry-name-placeholder [entryId]="d.entryId" />
      }
    }
  `,
  styles: `
    :host {
      display: block;
      font-size: 12px;
    }
    .change-heading {
      font-weight: 600;
    }
    .change-match {
      display: flex;
      gap: 8px;
      align-items: center;
    }
    .tag.grey {
      padding: 0 6px;
      border-radius: 4px;
      background: rgb(var(--modi-grey));
      color: #fff;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ChangeInfoComponent {
  readonly change = input.required<Change>();
  private readonly tournament = inject(TournamentService);

  protected readonly detail = computed<Detail>(() => {
    const change = this.change() as Change & Record<string, unknown>;
    switch (change.change) {
      case 'ADD_ENTRIES':
        return {
          kind: 'lines',
          lines: ((change['entries'] as Array<Record<string, unknown>>) ?? []).flatMap((entry) => {
            if (entry['_id'] === NO_PARTNER_ENTRY_ID) return ['N.N.'];
            if (entry['type'] === 'player') return [`${str(entry['firstName'])} ${str(entry['lastName'])}`.trim()];
            if (entry['type'] === 'player_name' || entry['type'] === 'team_name') return [str(entry['name'])];
            return [];
          }),
        };
      case 'ADD_COURTS':
        return {
          kind: 'lines',
          lines: ((change['courts'] as Array<Record<string, unknown>>) ?? []).map((court) => str(court['name'])),
        };
      case 'UPDATE_MATCH': {
        const patch = (change['match'] as Partial<Match>) ?? {};
        const match = { ...(this.openMatch(str(change['matchId'])) ?? {}), ...patch } as Partial<Match>;
        return { kind: 'match', entries: match.entries ?? [], points: match.points, state: patch.state };
      }
      case 'ANNOUNCE_MATCHES':
      case 'UNANNOUNCE_MATCHES':
        return {
          kind: 'matches',
          matches: ((change['matchIds'] as unknown[]) ?? []).map((id) => {
            const match = this.openMatch(str(id));
            return match
              ? { entries: match.entries }
              : { label: `#${id === undefined || id === null ? 'unknown' : str(id)}` };
          }),
        };
      case 'PAUSE_ENTRY':
      case 'UNPAUSE_ENTRY':
        return { kind: 'entry', entryId: str(change['entryId']) };
      default:
        return { kind: 'none' };
    }
  });

  private openMatch(id: string): Match | undefined {
    if (!id) return undefined;
    try {
      return this.tournament.reader.matchById(id) ?? undefined;
    } catch {
      return undefined;
    }
  }
}
