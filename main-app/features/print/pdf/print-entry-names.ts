// Entry names for the printed documents, read once from the open tournament.
import { Injectable, inject } from '@angular/core';

import type { EntryId, TournamentReader } from '@zel/engine';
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

/** The names of entries as the engine gives them; team members are named one by one, a missing one as "". */
export function namesFromReader(reader: TournamentReader, ids: EntryId[]): Array<PrintNamedEntry | undefined> {
  return ids.map((id) => {
    const entry = reader.entryOrNullById(id);
    if (!entry) return undefined;
    if (entry.type !== 'team') return { names: [reader.entryDisplayName(entry)] };
    return {
      names: (entry.players ?? []).map((memberId) =>
        memberId ? reader.entryDisplayName(reader.entryOrNullById(memberId)) : '',
      ),
    };
  });
}

/** Names entries from the open tournament's records. */
class ReaderEntryNames extends PrintEntryNames {
  private readonly tournaments = inject(TournamentService);

  getEntriesInstant(ids: EntryId[]): Array<PrintNamedEntry | undefined> {
    return namesFromReader(this.tournaments.reader, ids);
  }
}
