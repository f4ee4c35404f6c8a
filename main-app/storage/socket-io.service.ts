import { Injectable } from '@angular/core';
import { Observable, Subject } from 'rxjs';
import { io, type ManagerOptions, type SocketOptions } from 'socket.io-client';

import { AppLogger } from '@zel/engine';

/** The members of a socket client that the application uses. */
export interface SyncSocket {
  readonly connected: boolean;
  on(event: string, listener: (...args: any[]) => void): unknown; // eslint-disable-line @typescript-eslint/no-explicit-any -- each event has listeners of its own arguments
  off(event?: string, listener?: (...args: any[]) => void): unknown; // eslint-disable-line @typescript-eslint/no-explicit-any -- as on()
  emit(event: string, ...args: unknown[]): unknown;
  disconnect(): unknown;
}

/** Handshake data of one connection attempt. */
export type HandshakeAuth = Record<string, unknown>;

/** Creates socket clients (tests bind a fake). */
@Injectable({ providedIn: 'root', useFactory: () => new SocketIoConnector() })
export abstract class SocketConnector {
  abstract connect(url: string, options: Partial<ManagerOptions & SocketOptions>): SyncSocket;
}

class SocketIoConnector extends SocketConnector {
  connect(url: string, options: Partial<ManagerOptions & SocketOptions>): SyncSocket {
    return io(url, options);
  }
}

export const SOCKET_NOT_INITIALIZED = 'Socket not initialized';
/** How long an acknowledgement is waited for. */
export const ACK_TIMEOUT_MS = 10_000;

export interface SocketInitOptions {
  query?: Record<string, string>;
  /** Computed anew for every connection attempt (a fresh token each time). */
  auth: () => Promise<HandshakeAuth>;
}

/** One Socket.IO client on a namespace of the service, with its connection state as a stream. */
export class SocketIoService {
  private readonly logger = AppLogger.get('SocketIoService');
  private readonly onlineSubject = new Subject<boolean>();
  private socket: SyncSocket | undefined;

  /** True on every connect, false on every disconnect. */
  readonly online: Observable<boolean> = this.onlineSubject.asObservable();

  constructor(
    private readonly baseUrl: string,
    namespace: string,
    private readonly connector: SocketConnector,
  ) {
    this.namespace = namespace.startsWith('/') ? namespace : '/' + namespace;
  }

  private readonly namespace: string;

  get isConnected(): boolean {
    return this.socket?.connected ?? false;
  }

  /** Creates the client; resolves on the first connection, fails on the first connection error. */
  init(options: SocketInitOptions): Promise<void> {
    this.close();
    const socket = this.connector.connect(this.baseUrl.replace(/\/+$/, '') + this.namespace, {
      forceNew: true,
      query: options.query,
      auth: (cb: (data: object) => void) => {
        options.auth().then(cb, () => cb({}));
      },
    });
    this.socket = socket;
    return new Promise<void>((resolve, reject) => {
      let settled = false;
      socket.on('connect', () => {
        if (this.socket !== socket) return;
        this.logger.info('Socket connected');
        this.onlineSubject.next(true);
        if (!settled) {
          settled = true;
          resolve();
        }
      });
      socket.on('disconnect', (reason: unknown) => {
        if (this.socket !== socket) return;
        this.logger.info('Socket disconnected:', reason);
        this.onlineSubject.next(false);
      });
      socket.on('connect_error', (error: unknown) => {
        if (this.socket !== socket) return;
        this.logger.error('Socket error:', error instanceof Error ? error.message : error);
        if (!settled) {
          settled = true;
          reject(error instanceof Error ? error : new Error(String(error)));
        }
      });
    });
  }

  /** Closes the socket, if any. */
  close(): void {
    const socket = this.socket;
    if (!socket) return;
    const wasConnected = socket.connected;
    socket.disconnect();
    this.socket = undefined;
    // A socket that never connected reports no disconnect of its own.
    if (!wasConnected) this.onlineSubject.next(false);
  }

  /** The payloads of one event. */
  listenToMessage<T>(event: string): Observable<T> {
    const socket = this.requireSocket();
    return new Observable<T>((subscriber) => {
      const listener = (payload: T) => {
        this.logger.info('Got message: ' + event);
        subscriber.next(payload);
      };
      socket.on(event, listener);
      return () => socket.off(event, listener);
    });
  }

  /** Sends without acknowledgement. */
  emitMessage(event: string, data: unknown): void {
    this.requireSocket().emit(event, data);
  }

  /**
   * Sends and resolves with the acknowledgement. A socket that is not connected fails at once
   * (the message is not queued for later); no acknowledgement within `timeoutMs` fails too.
   */
  emitMessageWithAnswer<T = unknown>(event: string, data: unknown, timeoutMs = ACK_TIMEOUT_MS): Promise<T> {
    const socket = this.socket;
    if (!socket) return Promise.reject(new Error(SOCKET_NOT_INITIALIZED));
    if (!socket.connected) return Promise.reject(new Error('Socket not connected'));
    return new Promise<T>((resolve, reject) => {
      const timer = setTimeout(
        () => reject(new Error(`No acknowledgement of ${event} within ${timeoutMs} ms`)),
        timeoutMs,
      );
      socket.emit(event, data, (answer: T) => {
        clearTimeout(timer);
        resolve(answer);
      });
    });
  }

  private requireSocket(): SyncSocket {
    if (!this.socket) throw new Error(SOCKET_NOT_INITIALIZED);
    return this.socket;
  }
}
