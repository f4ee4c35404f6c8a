import { Subject } from 'rxjs';
import type { ManagerOptions, SocketOptions } from 'socket.io-client';

import { AppLogger, type TournamentSnapshot, type Transaction } from '@zel/engine';
import type { DisplayMainConfig, DisplayState } from '../../../shell';
import { remoteDisplayTournamentPath, type SocketConnector, type SyncSocket } from '../../../storage';
import { isDisplayState } from '../protocol/display-messages';
import type { DisplayDataSource } from './display-data-source';

/** A partner service's display endpoints. */
export interface RemoteSourceConfig {
  /** The socket server, with the namespace "/presentation". */
  url: string;
  /** The HTTP base, ending in "/commander". */
  backendUrl: string;
  /** The socket endpoint's path; "/socket.io" when not given. */
  socketPath?: string;
}

/** The reconnection of a remote display: 1 s, growing to 5 s, never giving up. */
export const REMOTE_SOCKET_OPTIONS: Partial<ManagerOptions & SocketOptions> = {
  transports: ['websocket'],
  reconnection: true,
  reconnectionDelay: 1000,
  reconnectionDelayMax: 5000,
  reconnectionAttempts: Infinity,
};

/** Longest tournament id taken from a route or a push. */
const MAX_ID_LENGTH = 200;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** A display's data source on a partner service: HTTP for the tournament and configuration, a socket for pushes. */
export class SocketIoAdapter implements DisplayDataSource {
  private readonly logger = AppLogger.get('SocketIoAdapter');
  private socket: SyncSocket | undefined;
  private tournamentId: string | null = null;

  readonly onFullTournamentUpdate = new Subject<TournamentSnapshot>();
  readonly onTransactionUpdate = new Subject<Transaction[]>();
  readonly onTournamentClosed = new Subject<string>();
  readonly onStateUpdate = new Subject<DisplayState>();
  readonly onMainConfigUpdate = new Subject<DisplayMainConfig>();
  readonly onRequestState = new Subject<void>();

  constructor(
    private readonly config: RemoteSourceConfig,
    private readonly connector: SocketConnector,
    private readonly fetcher: typeof fetch = (input, init) => fetch(input, init),
  ) {}

  init(): void {}

  registerDisplay(displayId: string, _state: DisplayState | null, tournamentId?: string | null): void {
    this.tournamentId = tournamentId ? tournamentId.slice(0, MAX_ID_LENGTH) : null;
    this.socket?.disconnect();
    const socket = this.connector.connect(this.config.url, {
      ...REMOTE_SOCKET_OPTIONS,
      path: this.config.socketPath ?? '/socket.io',
      query: { id: displayId, tournamentId: this.tournamentId ?? '' },
    });
    this.socket = socket;
    socket.on('connect', () => {
      this.logger.debug('Display connected to server');
      this.requestMainConfig().catch((error) => this.logger.error(error));
      if (this.tournamentId)
        this.requestTournamentFullTournament(displayId, this.tournamentId).catch((error) => this.logger.error(error));
    });
    socket.on('displays:tick', (payload: unknown) => this.logger.debug('Got TICK from server: ', payload));
    socket.on('update:state', (state: unknown) => {
      this.logger.info('update:state');
      if (isDisplayState(state)) this.onStateUpdate.next(state);
      else this.logger.warn('Ignoring an unreadable display state');
    });
    socket.on('update:tournament', (data: unknown) => {
      this.logger.info('update:tournament');
      const id = isRecord(data) ? data['tournamentId'] : undefined;
      if (typeof id !== 'string' || !id)
        return this.logger.warn('Ignoring a tournament update without a tournament id');
      this.requestTournamentFullTournament(displayId, id.slice(0, MAX_ID_LENGTH)).catch((error) =>
        this.logger.error(error),
      );
    });
    socket.on('update:transaction', (data: unknown) => {
      this.logger.info('update:transaction');
      const transactions = isRecord(data) ? data['transactions'] : undefined;
      if (Array.isArray(transactions) && transactions.every(isRecord))
        this.onTransactionUpdate.next(transactions as unknown as Transaction[]);
      else this.logger.warn('Ignoring unreadable transactions');
    });
  }

  /** Fetches the tournament export and raises it (with its display state when it carries one). */
  async requestTournamentFullTournament(_displayId: string, tournamentId: string): Promise<void> {
    const response = await this.fetcher(this.config.backendUrl + remoteDisplayTournamentPath(tournamentId, '/export'));
    if (!response.ok) throw new Error('Error requesting tournament update: ' + response.status);
    const answer: unknown = await response.json();
    if (!isRecord(answer) || typeof answer['tournamentId'] !== 'string')
      throw new Error('Error requesting tournament update: not a tournament export');
    const { displayState, ...snapshot } = answer;
    this.onFullTournamentUpdate.next(snapshot as unknown as TournamentSnapshot);
    if (displayState !== undefined) {
      if (isDisplayState(displayState)) this.onStateUpdate.next(displayState);
      else this.logger.warn('Ignoring an unreadable display state');
    }
  }

  /** Fetches the configuration for the kept tournament and raises it. */
  async requestMainConfig(): Promise<void> {
    const response = await this.fetcher(
      this.config.backendUrl + remoteDisplayTournamentPath(this.tournamentId ?? '', '/displays/config'),
    );
    if (!response.ok) throw new Error('Error requesting main config: ' + response.status);
    const answer: unknown = await response.json();
    if (
      !isRecord(answer) ||
      !isRecord(answer['displayConfig']) ||
      !Array.isArray(answer['displayConfig']['screens']) ||
      !Array.isArray(answer['displayConfig']['themes'])
    )
      throw new Error('Error requesting main config: not a display configuration');
    const main = answer as unknown as DisplayMainConfig;
    this.onMainConfigUpdate.next({
      displayConfig: main.displayConfig,
      state: isDisplayState(main.state) ? main.state : (undefined as unknown as DisplayState),
      generalConfig: isRecord(main.generalConfig) ? main.generalConfig : { resultPageUrl: '' },
    });
  }

  unregisterDisplay(): void {
    this.socket?.disconnect();
    this.socket = undefined;
  }

  registerEditor(): void {
    throw new Error('Editors are not supported by this adapter');
  }

  requestTransactionsSince(): void {
    throw new Error('Method not implemented.');
  }

  sendCurrentState(): void {}

  updateDisplayConfig(): void {}
}
