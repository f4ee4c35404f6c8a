// The widgets of this folder by their stored type, for the display's widget registry to take up.
import type { Type } from '@angular/core';

import { EliminationTreeWidgetComponent } from './elimination-tree-widget.component';
import { StandingsTableWidgetComponent } from './standings-table-widget.component';
import {
  ELIMINATION_TREE_WIDGET_OPTIONS,
  STANDINGS_TABLE_WIDGET_OPTIONS,
  type WidgetOptionDefinition,
} from './widget-options';

export interface DisplayWidgetEntry {
  type: string;
  component: Type<unknown>;
  options: readonly WidgetOptionDefinition[];
}

export const TREE_AND_STANDINGS_WIDGETS: readonly DisplayWidgetEntry[] = [
  { type: 'elimination-tree', component: EliminationTreeWidgetComponent, options: ELIMINATION_TREE_WIDGET_OPTIONS },
  { type: 'standings-table', component: StandingsTableWidgetComponent, options: STANDINGS_TABLE_WIDGET_OPTIONS },
];
