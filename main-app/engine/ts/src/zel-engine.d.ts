declare module '*/zel-engine.mjs' {
  const factory: (options: Record<string, unknown>) => Promise<{ call(name: string, argsJson: string): string }>;
  export default factory;
}
