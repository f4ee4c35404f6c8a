// The display protocol: the messages between the tournament page (master), the display windows
// and the connected editor, posted on one broadcast channel of the application's origin.
import type { TournamentSnapshot, Transaction } from '@zel/engine';

import type { DisplayMainConfig, DisplayState, ZelDisplayConfig } from '../../../shell';

export const DISPLAY_CHANNEL_NAME = 'pro-display-channel';

export interface DisplayMessages {
  master_hello: { tournamentId: string; tournament: TournamentSnapshot };
  master_full_tournament: { tournamentId: string; tournament: TournamentSnapshot };
  master_new_tournament_transactions: { tournamentId: string; transactions: Transaction[] };
  master_bye: { tournamentId: string };
  master_options_change: { displayId?: string | null; state?: DisplayState };
  master_set_main_config: DisplayMainConfig & { displayId?: string | null };
  display_hello: { displayId: string; state?: DisplayState | null };
  display_current_state: { displayId: string; state?: DisplayState | null };
  display_bye: { displayId: string };
  display_request_full_tournament: { displayId: string; tournamentId?: string };
  display_request_transactions_since: { displayId: string; tournamentId: string; transactionNumber: number };
  editor_hello: { editorId: string };
  editor_update_display_config: ZelDisplayConfig;
}

export type DisplayMessageName = keyof DisplayMessages;

export interface DisplayMessage<N extends DisplayMessageName = DisplayMessageName> {
  name: N;
  data: DisplayMessages[N];
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const isText = (value: unknown) => typeof value === 'string';
const isOptionalId = (value: unknown) => value === undefined || value === null || typeof value === 'string';

/** A display state as it may travel: a screen id, a theme id and an object of control values. */
export function isDisplayState(value: unknown): value is DisplayState {
  return (
    isRecord(value) &&
    isText(value['screenId']) &&
    isText(value['themeId']) &&
    isRecord(value['displayWidgetControlValues']) &&
    Object.values(value['displayWidgetControlValues']).every(isRecord)
  );
}

const hasText =
  (...keys: string[]) =>
  (data: Record<string, unknown>) =>
    keys.every((key) => isText(data[key]));
const optionalState = (data: Record<string, unknown>) =>
  data['state'] === undefined || data['state'] === null || isDisplayState(data['state']);

/** What each message's payload must carry before a window acts on it. */
const PAYLOAD_CHECKS: Record<DisplayMessageName, (data: Record<string, unknown>) => boolean> = {
  master_hello: (d) => isText(d['tournamentId']) && isRecord(d['tournament']),
  master_full_tournament: (d) => isText(d['tournamentId']) && isRecord(d['tournament']),
  master_new_tournament_transactions: (d) =>
    isText(d['tournamentId']) && Array.isArray(d['transactions']) && d['transactions'].every(isRecord),
  master_bye: hasText('tournamentId'),
  master_options_change: (d) => isOptionalId(d['displayId']) && optionalState(d),
  master_set_main_config: (d) =>
    isOptionalId(d['displayId']) &&
    isRecord(d['displayConfig']) &&
    Array.isArray(d['displayConfig']['screens']) &&
    Array.isArray(d['displayConfig']['themes']) &&
    isDisplayState(d['state']) &&
    isRecord(d['generalConfig']),
  display_hello: (d) => isText(d['displayId']) && optionalState(d),
  display_current_state: (d) => isText(d['displayId']) && optionalState(d),
  display_bye: hasText('displayId'),
  display_request_full_tournament: (d) => isText(d['displayId']) && isOptionalId(d['tournamentId']),
  display_request_transactions_since: (d) =>
    hasText('displayId', 'tournamentId')(d) && Number.isInteger(d['transactionNumber']),
  editor_hello: hasText('editorId'),
  editor_update_display_config: (d) => Array.isArray(d['screens']) && Array.isArray(d['themes']),
};

export const DISPLAY_MESSAGE_NAMES = Object.keys(PAYLOAD_CHECKS) as DisplayMessageName[];

/** The message as received, or null when it is not one of the protocol's or its payload is unusable. */
export function readDisplayMessage(value: unknown): DisplayMessage | null {
  if (!isRecord(value) || !isText(value['name']) || !Object.hasOwn(PAYLOAD_CHECKS, value['name'] as string))
    return null;
  const name = value['name'] as DisplayMessageName;
  const data = value['data'];
  if (!isRecord(data) || !PAYLOAD_CHECKS[name](data)) return null;
  return { name, data } as DisplayMessage;
}
