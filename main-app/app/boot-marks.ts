// Performance marks of the boot steps; the boot benchmark reads them from the page.

export type BootStep = 'preflight' | 'engine' | 'update-check' | 'election' | 'sign-in-check';

/** Marks the start of a boot step as "zel:<step>:start". */
export function markBootStart(step: BootStep): void {
  mark(`zel:${step}:start`);
}

/** Marks the end of a boot step as "zel:<step>:end". */
export function markBootEnd(step: BootStep): void {
  mark(`zel:${step}:end`);
}

let firstRendered: () => void = () => undefined;
const firstRender = new Promise<void>((resolve) => (firstRendered = resolve));

/** Marks the first rendering after the first navigation. */
export function markFirstRender(): void {
  mark('zel:first-render');
  firstRendered();
}

/** Settles once the first page has been rendered. */
export function whenFirstRendered(): Promise<void> {
  return firstRender;
}

/** Runs a boot step between its two marks. */
export async function timedBootStep<T>(step: BootStep, run: () => Promise<T>): Promise<T> {
  markBootStart(step);
  try {
    return await run();
  } finally {
    markBootEnd(step);
  }
}

function mark(name: string): void {
  // Only the first of each name counts (guards run on every navigation).
  if (typeof performance === 'undefined' || performance.getEntriesByName(name, 'mark').length) return;
  performance.mark(name);
}
