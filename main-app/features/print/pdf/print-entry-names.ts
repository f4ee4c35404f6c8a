// Entry names for the printed documents, read once from the open tournament.
import { Injectable, inject } from '@angular/core';
import { TranslateService } from '@ngx-translate/core';

import type { Entry, EntryId, TournamentReader } from '@zel/engine';
import { TournamentService } from '../../../storage';

/** The display names of one entry: one for a single entry, one per member for a team. */
export interface PrintNamedEntry {
  names: string[];
}

/** Names entries for printing; a missing entry gives none. */
@Injectable({ providedIn: 'root', useFactory: () => new ReaderEntryNames() })
export abstract class PrintEntryNames {
  abstract getEntriesInstant(ids: EntryId[]): Array<PrintNamedEntry | undefined>;
}

type Translate = (key: string) => string;

/** One display name of a single entry by its type. */
export function entryDisplayName(entry: Entry, translate: Translate): string {
  const orPlaceholder = (text: string | undefined) => (text && /\S/.test(text) ? text : translate('COMMON-NO_NAME'));
  switch (entry.type) {
    case 'player':
      return orPlaceholder([entry.firstName, entry.lastName].filter((part) => part).join(' '));
    case 'player_name':
    case 'team_name':
      return orPlaceholder(entry.name);
    case 'pre-registration-no-partner':
      return translate('COMMON-NO_PARTNER');
    default:
      throw new Error(`Unknown entry type ${String(entry.type)}`);
  }
}

/** The names of entries read from a tournament reader; team members are named one by one. */
export function namesFromReader(
  reader: TournamentReader,
  ids: EntryId[],
  translate: Translate,
): Array<PrintNamedEntry | undefined> {
  return ids.map((id) => {
    const entry = reader.entryOrNullById(id);
    if (!entry) return undefined;
    if (entry.type !== 'team') return { names: [entryDisplayName(entry, translate)] };
    return {
      names: (entry.players ?? []).map((memberId) => {
        const member = memberId ? reader.entryOrNullById(memberId) : null;
        return member && member.type !== 'team' ? entryDisplayName(member, translate) : '';
      }),
    };
  });
}

/** Names entries from the open tournament's records. */
class ReaderEntryNames extends PrintEntryNames {
  private readonly tournaments = inject(TournamentService);
  private readonly translate = inject(TranslateService);

  getEntriesInstant(ids: EntryId[]): Array<PrintNamedEntry | undefined> {
    return namesFromReader(this.tournaments.reader, ids, (key) => this.translate.instant(key) as string);
  }
}
