/** The object the desktop host defines, frozen, before any of the page's scripts run. */
export interface DesktopBridge {
  /** Configuration id of the edition the host was built for. */
  readonly sport: string;
  /** Whether the host can update itself. */
  readonly updates: boolean;
}

declare global {
  interface Window {
    __ZEL_DESKTOP__?: DesktopBridge;
    /** The host's command channel; present only in pages of the host's own windows. */
    __zelInvoke?: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
  }
}

/** Display window constants. */
export const DISPLAY_WINDOW_LABEL = 'display';
export const DISPLAY_WINDOW_URL = '/display';
export const DISPLAY_WINDOW_WIDTH = 1280;
export const DISPLAY_WINDOW_HEIGHT = 720;
