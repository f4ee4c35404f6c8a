import { getDesktopConfig, hostBindings } from './desktop';
import type { DownloadedBytes } from './bindings/updater';

/** A newer signed release offered by the desktop host's updater. */
export interface DesktopUpdate {
  readonly version: string;
  /** Fetches the package into the host (releasing a previous download first). */
  download(): Promise<void>;
  /** Installs the downloaded package (its signature must verify) and restarts the host. */
  install(): Promise<void>;
}

/** Asks the host's updater for a newer release; undefined when updates are off or none is offered. */
export async function findDesktopUpdate(): Promise<DesktopUpdate | undefined> {
  if (getDesktopConfig()?.updates !== true) return undefined;
  const updater = await hostBindings.updater();
  const offer = await updater.check();
  if (!offer) return undefined;
  let bytes: DownloadedBytes | undefined;
  return {
    version: offer.version,
    async download() {
      if (bytes) {
        const previous = bytes;
        bytes = undefined;
        await updater.close(previous.rid);
      }
      bytes = await updater.download(offer);
    },
    async install() {
      if (!bytes) throw new Error('the update has not been downloaded');
      await updater.install(offer, bytes);
      const process = await hostBindings.process();
      await process.relaunch();
    },
  };
}
