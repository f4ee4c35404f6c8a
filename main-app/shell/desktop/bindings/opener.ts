import { invoke } from './invoke';

/** Opens an address with the system's default program (browser, mail, telephone). */
export function openUrl(url: string): Promise<void> {
  return invoke<void>('opener:open_url', { url });
}
