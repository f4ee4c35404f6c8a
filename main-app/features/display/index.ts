// The live display's drawing parts the stage pages share: knock-out trees, standings tables,
// the display widgets built on them, and the match checks the boxes and result entry use.
export * from './match-checks';
export * from './elimination-tree/tree-options';
export * from './elimination-tree/tree-lines';
export * from './elimination-tree/tree-layouts';
export * from './elimination-tree/elimination-tree-box.component';
export * from './elimination-tree/elimination-tree.component';
export * from './standings/tournament-standings-table.component';
export * from './widgets/widget-options';
export * from './widgets/elimination-tree-widget.component';
export * from './widgets/standings-table-widget.component';
export * from './widgets/tree-widgets';
