import { invoke } from './invoke';

export interface WebviewWindowOptions {
  url: string;
  title?: string;
  width?: number;
  height?: number;
}

/** Labels of the host's open windows. */
export function listWindows(): Promise<string[]> {
  return invoke<string[]>('window:list');
}

export function setFocus(label: string): Promise<void> {
  return invoke<void>('window:set_focus', { label });
}

/** Opens a new host window showing one of the application's own pages. */
export function createWindow(label: string, options: WebviewWindowOptions): Promise<{ label: string }> {
  return invoke<{ label: string }>('webview:create_window', { label, ...options });
}
