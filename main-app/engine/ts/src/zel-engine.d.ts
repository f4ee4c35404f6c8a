declare module '*/zel-engine.mjs' {
  const factory: (options: Record<string, unknown>) => Promise<{
    call(name: string, argsJson: string): string;
    callUtf8(name: string, argsAt: number, argsLength: number): string;
  }>;
  export default factory;
}
