// The live display's drawing parts the stage pages share: knock-out trees, standings tables,
// the display widgets built on them, and the match checks the boxes and result entry use.
export * from './match-checks';
export * from './elimination-tree/tree-options';
export * from './elimination-tree/tree-lines';
export * from './elimination-tree/tree-layouts';
