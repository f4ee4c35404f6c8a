// The narrow faces of other parts of the application that storage depends on.
// The application binds each to its real service; the defaults here are what
// storage does while a face is unbound.
import { Injectable } from '@angular/core';
import { Observable, of } from 'rxjs';

import type {
  StageOptions,
  TournamentId,
  TournamentModeId,
  TournamentReader,
  TournamentStreams,
  TransactionChainError,
} from '@zel/engine';
import { AppLogger } from '@zel/engine';

import type { StoredTransaction } from './stored-transaction';

/** The members of the app configuration that storage reads. */
export abstract class StorageAppConfig {
  abstract getSport(): string;
  abstract getBackendUrl(): string;
  /** The version text shown in snapshots ("3.0.0+9"). */
  abstract getAppVersion(): string;
  /** The edition's feature flags; without it, synchronisation is off. */
  getFeatureFlags?(): { syncEnabled?: boolean };
}

/** The signed-in user as storage needs it. */
export interface StorageUser {
  _id: string;
}

/** The signed-in user; null (or nothing) while signed out. Unbound: always anonymous. */
@Injectable({ providedIn: 'root', useFactory: () => new AnonymousAuth() })
export abstract class StorageAuth {
  abstract readonly user$: Observable<StorageUser | null | undefined>;
}

class AnonymousAuth extends StorageAuth {
  readonly user$ = of(null);
}

/**
 * What synchronisation needs of the signed-in session beyond the user: the access token for
 * the socket's handshake, and whether an administrator acts for another user (then the
 * handshake names that user). Unbound: no token, no override.
 */
@Injectable({ providedIn: 'root', useFactory: () => new NoSyncSession() })
export abstract class SyncSession {
  /** The access token (JWT text) of the current session; fails without a session. */
  abstract getAccessToken(): Promise<string>;
  /** True while an administrator acts for another user (the user's `_id` is that user's). */
  abstract userIdOverriden(): boolean;
}

class NoSyncSession extends SyncSession {
  async getAccessToken(): Promise<string> {
    throw new Error('Not logged in');
  }
  userIdOverriden(): boolean {
    return false;
  }
}

/** The data object of the confirmation dialog. */
export interface ConfirmationDialogData {
  icon?: string;
  headline: string;
  headlineParams?: Record<string, unknown>;
  message?: string;
  messageParams?: Record<string, unknown>;
  mainButtonLabel: string;
  cancelButtonLabel?: string;
  hideCancelButton?: boolean;
}

/**
 * Opens the confirmation dialog and resolves with its result once it closed: true for the main
 * button, false or nothing otherwise. Unbound: logs the question and answers nothing.
 */
@Injectable({ providedIn: 'root', useFactory: () => new UnboundConfirmation() })
export abstract class ConfirmationPort {
  abstract confirm(data: ConfirmationDialogData): Promise<boolean | undefined>;
}

class UnboundConfirmation extends ConfirmationPort {
  async confirm(data: ConfirmationDialogData): Promise<boolean | undefined> {
    AppLogger.get('ConfirmationPort').warn('No confirmation dialog bound:', data.headline);
    return undefined;
  }
}

/** Reloads the whole application window (the save-error dialog's main button). */
@Injectable({ providedIn: 'root', useFactory: () => new WindowReloader() })
export abstract class AppReloader {
  abstract reload(): void;
}

class WindowReloader extends AppReloader {
  reload(): void {
    window.location.reload();
  }
}

/** The push of freshly stored transactions to the fast synchronisation. Unbound: nothing. */
@Injectable({ providedIn: 'root', useFactory: () => new NoFastSync() })
export abstract class FastSyncPort {
  abstract emitNewTransactions(tournamentId: TournamentId, rows: StoredTransaction[]): Promise<void>;
}

class NoFastSync extends FastSyncPort {
  async emitNewTransactions(): Promise<void> {}
}

/** The close value of the conflict dialog. */
export type ConflictResolutionResult = { action: 'resolved'; transactions: StoredTransaction[] } | { action: 'cancel' };

/**
 * Opens the conflict dialog with the chain error and resolves with its close value.
 * Unbound: every conflict is cancelled (and logged).
 */
@Injectable({ providedIn: 'root', useFactory: () => new NoConflictDialog() })
export abstract class ConflictResolutionPort {
  abstract resolveConflict(error: TransactionChainError): Promise<ConflictResolutionResult | undefined>;
}

class NoConflictDialog extends ConflictResolutionPort {
  async resolveConflict(error: TransactionChainError): Promise<ConflictResolutionResult> {
    AppLogger.get('ConflictResolutionPort').warn('No conflict dialog bound, cancelling:', error);
    return { action: 'cancel' };
  }
}

/** What a wizard's hook before the preliminary stage returns. */
export interface PreliminaryHookResult {
  mode?: TournamentModeId;
  options?: StageOptions;
  skipGroupCreation?: boolean;
}

export type BeforePreliminaryHook = (
  reader: TournamentReader,
  stageId: string,
) => PreliminaryHookResult | undefined | Promise<PreliminaryHookResult | undefined>;

/** The registry of series wizards. Unbound: no wizard is known. */
@Injectable({ providedIn: 'root', useFactory: () => new NoWizzards() })
export abstract class WizzardRegistry {
  abstract getSettingsUrl(name: string | undefined): string | undefined;
  abstract getBeforePreliminaryHook(name: string | undefined): BeforePreliminaryHook | undefined;
}

class NoWizzards extends WizzardRegistry {
  getSettingsUrl(): undefined {
    return undefined;
  }
  getBeforePreliminaryHook(): undefined {
    return undefined;
  }
}

/** Stores the players of a finished tournament that are missing from the player database. Unbound: nothing. */
@Injectable({ providedIn: 'root', useFactory: () => new NoUnknownPlayers() })
export abstract class UnknownPlayersPort {
  abstract saveUnknownPlayersFromTournament(reader: TournamentReader): Promise<void>;
}

class NoUnknownPlayers extends UnknownPlayersPort {
  async saveUnknownPlayersFromTournament(): Promise<void> {}
}

/**
 * The tournament that is open in this window, whichever service holds it (the organiser's live
 * tournament or a display window's replica). Used as an injection token by every shared
 * component that shows tournament data.
 */
export abstract class TournamentServiceBase {
  /** The open tournament's id; the empty id when none is open. Emits the current id on subscription. */
  abstract readonly currentTournamentId$: Observable<TournamentId>;
  /** Emits the id of the open tournament when it is torn down. */
  abstract readonly tournamentDestroyed$: Observable<TournamentId>;
  abstract readonly reader: TournamentReader;
  abstract readonly streams: TournamentStreams;
}
