import { DestroyRef, Injectable, inject } from '@angular/core';
import type { Subscription } from 'rxjs';

import { AppLogger, validateTransactionChain, type TournamentId } from '@zel/engine';

import { AppEnvironment } from './app-environment';
import { AppStateService } from './app-state.service';
import { FullSyncService } from './full-sync.service';
import { OnlineStateService } from './online-state.service';
import { FastSyncPort, StorageAppConfig, StorageAuth, SyncSession, type StorageUser } from './ports';
import { MalformedSyncAnswerError, chainFields, rowsForTournament } from './received-rows';
import { SYNC_NAMESPACE, TRANSACTION_UPDATE_EVENT } from './service-paths';
import { SOCKET_NOT_INITIALIZED, SocketConnector, SocketIoService, type HandshakeAuth } from './socket-io.service';
import type { StoredTransaction } from './stored-transaction';
import { SyncState } from './sync-state';
import { TabMasterElectionService } from './tab-master-election.service';
import { TournamentDbService } from './tournament-db.service';

/** The message carrying transactions over the socket, in both directions. */
export interface TransactionUpdateMessage {
  machineId: string;
  sport: string;
  tournamentId: TournamentId;
  transactions: StoredTransaction[];
}

/** An acknowledgement that reports a problem. */
export interface SyncExceptionAck {
  message: unknown;
  error: { message?: string };
}

/** Refusals after which the tournament is synchronised in full without reloading it. */
const QUIET_REFUSALS = ['ZEL-WRONG-USER', 'Access denied'];

/**
 * The fast synchronisation: one socket to the online service while a user is signed in.
 * Every stored transaction is pushed at once, and the user's other machines' transactions
 * arrive and are stored here; whatever does not fit goes to the full synchronisation of
 * that tournament.
 */
@Injectable({ providedIn: 'root' })
export class SyncService extends FastSyncPort {
  private readonly logger = AppLogger.get('SyncService');
  private readonly config = inject(StorageAppConfig);
  private readonly state = inject(SyncState);
  private readonly fullSync = inject(FullSyncService);
  private readonly db = inject(TournamentDbService);
  private readonly appState = inject(AppStateService);
  private readonly election = inject(TabMasterElectionService);
  private readonly session = inject(SyncSession);

  /** The socket; none while the fast synchronisation is switched off. */
  readonly socket: SocketIoService | undefined;
  private user: StorageUser | null | undefined;
  private messages: Subscription[] = [];

  constructor() {
    super();
    const enabled = this.config.getFeatureFlags?.().syncEnabled === true && !inject(AppEnvironment).disableSync;
    if (!enabled) {
      this.logger.info('Fast synchronisation is switched off');
      return;
    }
    const socket = new SocketIoService(this.config.getBackendUrl(), SYNC_NAMESPACE, inject(SocketConnector));
    this.socket = socket;
    const online = inject(OnlineStateService);
    const subscriptions = [
      socket.online.subscribe((isOnline) => {
        if (isOnline) {
          // Every connection, the first and each reconnection, gets its own subscriptions.
          this.subscribeMessages(socket);
          online.setOnline();
        } else {
          online.setOffline();
        }
      }),
      inject(StorageAuth).user$.subscribe((user) => this.onUser(socket, user)),
    ];
    inject(DestroyRef).onDestroy(() => {
      subscriptions.forEach((s) => s.unsubscribe());
      this.endMessages();
      socket.close();
    });
  }

  /** True for an acknowledgement object that has both `message` and `error`. */
  isSyncException(value: unknown): value is SyncExceptionAck {
    return typeof value === 'object' && value !== null && 'message' in value && 'error' in value;
  }

  /** Pushes freshly stored transactions; a refusal falls back to the full synchronisation. */
  async emitNewTransactions(tournamentId: TournamentId, rows: StoredTransaction[]): Promise<void> {
    this.logger.info(`emitNewTransactions(${tournamentId})`);
    const endRun = this.state.startRun();
    try {
      if (!this.socket) throw new Error(SOCKET_NOT_INITIALIZED);
      const message: TransactionUpdateMessage = {
        machineId: this.appState.machineId() ?? '',
        sport: this.config.getSport(),
        tournamentId,
        transactions: rows,
      };
      let ack: unknown;
      try {
        ack = await this.socket.emitMessageWithAnswer(TRANSACTION_UPDATE_EVENT, message);
      } catch (error) {
        // The rows stay stored; the next full synchronisation carries them.
        this.logger.warn('Fast Sync Failed:', error instanceof Error ? error.message : error);
        throw error;
      }
      if (this.isSyncException(ack)) {
        const reason = ack.error?.message;
        if (typeof reason === 'string' && QUIET_REFUSALS.includes(reason)) {
          this.logger.warn('Fast Sync Failed:', reason);
          await this.forceFullSync(tournamentId, { reload: false });
        } else {
          this.logger.warn('Sync exception detected, forcing full sync', reason);
          await this.forceFullSync(tournamentId, { reload: true });
        }
        return;
      }
      this.state.lastFastSync.set(new Date());
    } finally {
      endRun();
    }
  }

  /** Stores rows pushed by the service when they continue the local log (main tab only). */
  async onTransactionUpdate(tournamentId: TournamentId, received: unknown): Promise<void> {
    if (!(await this.election.isMainTab())) return;
    if (typeof tournamentId !== 'string' || !tournamentId)
      throw new MalformedSyncAnswerError('Transaction update: no tournament id');
    const rows = rowsForTournament(tournamentId, received, this.logger, 'Transaction update');
    if (rows.length === 0) return;

    // A row stored already in the same revision is a re-delivery, not a conflict.
    const known = new Map((await this.db.getTransactionsByIds(rows.map((row) => row._id))).map((r) => [r._id, r._rev]));
    const fresh = rows.filter((row) => known.get(row._id) !== row._rev);
    if (fresh.length === 0) return;

    const latest = await this.db.getLatestTransaction(tournamentId);
    if (!latest) {
      this.logger.info('No local transaction found, forcing full sync');
      this.state.triggerFullTournamentSync(tournamentId);
      return;
    }
    const chain = chainFields([latest, ...fresh]);
    if (!validateTransactionChain(chain, { fullChain: false }).isValid) {
      this.logger.warn('Conflict detected, forcing full sync');
      await this.forceFullSync(tournamentId, { reload: true });
      return;
    }
    try {
      await this.db.saveAllTransactionsFromSync(fresh);
    } catch (error) {
      this.logger.error('Error saving transactions', error);
    }
  }

  /**
   * Synchronises the tournament in full, then (with `reload`) asks for it to be reloaded. A
   * synchronisation that only uploaded (a tournament the service did not know yet) leaves the
   * stored log as the open tournament holds it: reopening it then would only close whatever the
   * organiser has open, so it is not reopened. A failed one (a conflict among them) reloads.
   */
  async forceFullSync(tournamentId: TournamentId, options: { reload?: boolean } = {}): Promise<void> {
    const reload = options.reload ?? true;
    let changed = true;
    try {
      changed = await this.fullSync.syncTournament(tournamentId);
    } catch (error) {
      this.logger.error('Full sync failed', error);
      throw error;
    } finally {
      if (reload && changed) this.state.requestTournamentReload(tournamentId);
      else if (reload) this.logger.info('Full sync brought nothing new, no reload', tournamentId);
    }
  }

  private onUser(socket: SocketIoService, user: StorageUser | null | undefined): void {
    this.user = user;
    this.endMessages();
    socket.close();
    if (!user?._id) return;
    // The query names this machine and the sport for the service (they do not change).
    const query = { machineId: this.appState.machineId() ?? '', sport: this.config.getSport() };
    socket
      .init({ query, auth: () => this.handshake() })
      .catch((error) => this.logger.error('Error initializing sync after user change', error));
  }

  /** The handshake of one connection attempt: a fresh token, and the user acted for. */
  private async handshake(): Promise<HandshakeAuth> {
    const auth: HandshakeAuth = {};
    try {
      auth['token'] = await this.session.getAccessToken();
    } catch (error) {
      this.logger.warn('Could not get token:', error instanceof Error ? error.message : error);
    }
    if (this.session.userIdOverriden() && this.user?._id) auth['userIdOverride'] = this.user._id;
    return auth;
  }

  private subscribeMessages(socket: SocketIoService): void {
    this.endMessages();
    this.messages = [
      socket.listenToMessage<TransactionUpdateMessage>(TRANSACTION_UPDATE_EVENT).subscribe((message) => {
        if (message?.machineId === (this.appState.machineId() ?? '')) return;
        this.onTransactionUpdate(message?.tournamentId, message?.transactions).catch((error) =>
          this.logger.error('Error updating transactions', error),
        );
      }),
      socket.listenToMessage('exception').subscribe((error) => this.logger.error('Sync Error!', error)),
      socket
        .listenToMessage('access-denied')
        .subscribe((error) => this.logger.error('Could not connect to the server Socket: Access denied:', error)),
    ];
  }

  private endMessages(): void {
    this.messages.forEach((s) => s.unsubscribe());
    this.messages = [];
  }
}
