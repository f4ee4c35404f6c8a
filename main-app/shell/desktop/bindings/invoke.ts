/** Sends one command to the desktop host and resolves with its answer. */
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const channel = typeof window === 'undefined' ? undefined : window.__zelInvoke;
  if (!channel) throw new Error('the desktop host is not available');
  return (await channel(command, args)) as T;
}
