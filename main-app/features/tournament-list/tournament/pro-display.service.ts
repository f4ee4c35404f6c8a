import { Injectable } from '@angular/core';
import { Subject, type Observable } from 'rxjs';

import type { TournamentId, TournamentSnapshot, Transaction } from '@zel/engine';

import type { StoredTransaction } from '../../../storage';

/** A display window asking for the whole tournament; without an id it means the open one. */
export interface FullTournamentRequest {
  tournamentId?: TournamentId;
}

/** A display window asking for the transactions after the one it has. */
export interface TransactionsRequest {
  tournamentId: TournamentId;
  transactionNumber: number;
}

/** The display windows of the open tournament, as the tournament frame talks to them. */
@Injectable({ providedIn: 'root', useFactory: () => new RecordingProDisplayService() })
export abstract class ProDisplayService {
  abstract readonly fullTournamentUpdateRequestedSubject: Observable<FullTournamentRequest | undefined>;
  abstract readonly transactionsRequestedSubject: Observable<TransactionsRequest>;
  abstract initTournament(tournamentId: TournamentId, snapshot: TournamentSnapshot): void;
  abstract sendTournamentUpdate(tournamentId: TournamentId, transactions: Array<Transaction | StoredTransaction>): void;
  abstract sendFullTournamentUpdate(tournamentId: TournamentId, snapshot: TournamentSnapshot): void;
  /** The displays of the tournament receive `master_bye`. */
  abstract closeTournament(tournamentId: TournamentId): void;
}

export type ProDisplayCall =
  | { call: 'initTournament'; tournamentId: TournamentId; snapshot: TournamentSnapshot }
  | { call: 'sendTournamentUpdate'; tournamentId: TournamentId; transactions: Array<Transaction | StoredTransaction> }
  | { call: 'sendFullTournamentUpdate'; tournamentId: TournamentId; snapshot: TournamentSnapshot }
  | { call: 'closeTournament'; tournamentId: TournamentId };

/**
 * Stands in for the display windows until they exist: it records what the frame sends, and
 * requests of display windows can be played into it.
 */
export class RecordingProDisplayService extends ProDisplayService {
  readonly calls: ProDisplayCall[] = [];
  readonly fullTournamentUpdateRequestedSubject = new Subject<FullTournamentRequest | undefined>();
  readonly transactionsRequestedSubject = new Subject<TransactionsRequest>();

  initTournament(tournamentId: TournamentId, snapshot: TournamentSnapshot): void {
    this.calls.push({ call: 'initTournament', tournamentId, snapshot });
  }
  sendTournamentUpdate(tournamentId: TournamentId, transactions: Array<Transaction | StoredTransaction>): void {
    this.calls.push({ call: 'sendTournamentUpdate', tournamentId, transactions });
  }
  sendFullTournamentUpdate(tournamentId: TournamentId, snapshot: TournamentSnapshot): void {
    this.calls.push({ call: 'sendFullTournamentUpdate', tournamentId, snapshot });
  }
  closeTournament(tournamentId: TournamentId): void {
    this.calls.push({ call: 'closeTournament', tournamentId });
  }
}
