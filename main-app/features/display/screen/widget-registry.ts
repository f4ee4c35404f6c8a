// The widget types a screen can hold, in the order the editor lists them, with their options.
import { Injectable, inject } from '@angular/core';

import { AppConfigService } from '../../../shell';
import {
  CURRENT_MATCHES_WIDGET_OPTIONS,
  IMAGE_WIDGET_OPTIONS,
  NEXT_MATCHES_WIDGET_OPTIONS,
  REGISTRATION_LIST_WIDGET_OPTIONS,
  RESULT_PAGE_QR_CODE_WIDGET_OPTIONS,
  TEXT_WIDGET_OPTIONS,
  USER_TEXT_WIDGET_OPTIONS,
  qrCodeWidgetOptions,
  snowWidgetOptions,
} from '../widgets/display-widget-options';
import {
  ELIMINATION_TREE_WIDGET_OPTIONS,
  STANDINGS_TABLE_WIDGET_OPTIONS,
  type WidgetDefinition,
} from '../widgets/widget-options';

/** The twelve listed types; `liveResultsUrl` is the QR code's default content. */
export function widgetDefinitions(liveResultsUrl: string, now = new Date()): WidgetDefinition[] {
  return [
    { id: 'tournament-name', name: 'Tournament Name' },
    { id: 'current-matches', name: 'Current Matches', options: CURRENT_MATCHES_WIDGET_OPTIONS },
    { id: 'next-matches', name: 'Upcoming Matches', options: NEXT_MATCHES_WIDGET_OPTIONS },
    { id: 'prev-matches', name: 'Last Matches' },
    { id: 'elimination-tree', name: 'Elimination Tree', options: ELIMINATION_TREE_WIDGET_OPTIONS },
    { id: 'registration-list', name: 'Registrations', options: REGISTRATION_LIST_WIDGET_OPTIONS },
    { id: 'standings-table', name: 'Standings Table', options: STANDINGS_TABLE_WIDGET_OPTIONS },
    { id: 'image', name: 'Image', options: IMAGE_WIDGET_OPTIONS },
    { id: 'text', name: 'Text', options: TEXT_WIDGET_OPTIONS },
    { id: 'user-text', name: 'User Text', options: USER_TEXT_WIDGET_OPTIONS },
    { id: 'qr-code', name: 'QR Code', options: qrCodeWidgetOptions(liveResultsUrl) },
    { id: 'snow', name: 'Snow', options: snowWidgetOptions(now) },
  ];
}

/** Drawn by the screen view but not offered in the list. */
export const RESULT_PAGE_QR_CODE_WIDGET: WidgetDefinition = {
  id: 'result-page-qr-code',
  name: 'Result Page QR Code',
  options: RESULT_PAGE_QR_CODE_WIDGET_OPTIONS,
};

@Injectable({ providedIn: 'root' })
export class WidgetRegistry {
  private readonly definitions = widgetDefinitions(inject(AppConfigService).getLiveResultsUrl());
  private readonly byId = new Map(
    [...this.definitions, RESULT_PAGE_QR_CODE_WIDGET].map((definition) => [definition.id, definition]),
  );

  /** The listed definitions, in order. */
  getAll(): WidgetDefinition[] {
    return this.definitions;
  }

  /** The definition of a type (the result page's QR code included), or nothing. */
  getById(type: string): WidgetDefinition | undefined {
    return this.byId.get(type);
  }

  /** Type id to definition, as the screen view takes it. */
  definitionMap(): Record<string, WidgetDefinition> {
    return Object.fromEntries(this.byId);
  }
}
