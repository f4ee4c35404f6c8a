export * from './bridge';
export * from './ids';
export * from './logger';
export * from './lock';
export * from './streams';
export * from './record-hasher';
export * from './whist';
export * from './modes';
