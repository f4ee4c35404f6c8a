// Stage pages' views of a group: the knock-out tree, the poule bracket and the tree preview.
export * from './group-rounds';
export * from './poule-bracket/poule-bracket-layout';
export * from './poule-bracket/poule-bracket.component';
export * from './poule-bracket/poule-view.component';
export * from './elimination/elimination-view.component';
export * from './tree-preview/elimination-tree-preview.component';
