export * from './bridge';
export * from './ids';
