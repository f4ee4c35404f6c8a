import { invoke } from './invoke';

export interface UpdateOffer {
  rid: number;
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
}

export interface DownloadedBytes {
  rid: number;
  size: number;
}

/** Asks the host for a newer signed release; null when the running version is current. */
export function check(): Promise<UpdateOffer | null> {
  return invoke<UpdateOffer | null>('updater:check', {});
}

export function download(update: UpdateOffer): Promise<DownloadedBytes> {
  return invoke<DownloadedBytes>('updater:download', { rid: update.rid });
}

/** Verifies the package's signature and installs it; rejects, changing nothing, when it does not verify. */
export function install(update: UpdateOffer, bytes: DownloadedBytes): Promise<void> {
  return invoke<void>('updater:install', { rid: update.rid, bytesRid: bytes.rid });
}

/** Releases a host-side handle. */
export function close(rid: number): Promise<void> {
  return invoke<void>('resources:close', { rid });
}
