// Stage pages' views of a group: the knock-out tree, the poule bracket and the tree preview.
export * from './group-rounds';
export * from './poule-bracket/poule-bracket-layout';
export * from './poule-bracket/poule-bracket.component';
export * from './poule-bracket/poule-view.component';
export * from './elimination/elimination-view.component';
export * from './tree-preview/elimination-tree-preview.component';
// The stage pages: round list, standings, and the pages that create knock-out and poule stages and fill groups.
export * from './round-list/round-list-model';
export * from './providers';
export * from './round-list/match-row.component';
export * from './round-list/round-list-item.component';
export * from './round-list/round-list.component';
export * from './standings/standings-settings-model';
export * from './standings/standings-table.component';
export * from './standings/standings-setting-dialog.component';
export * from './stage-setup.port';
export * from './create-elimination/elimination-forms';
export * from './create-elimination/tree-config-form.component';
export * from './create-elimination/create-trees-form.component';
export * from './create-elimination/create-elimination.component';
export * from './create-poules/poule-ranking';
export * from './create-poules/create-poules.component';
export * from './edit-groups/edit-groups-model';
export * from './edit-groups/dragable-entry-list-item.component';
export * from './edit-groups/group.component';
export * from './edit-groups/edit-groups.component';
