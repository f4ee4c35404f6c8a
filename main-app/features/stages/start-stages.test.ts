import { describe, expect, it, vi } from 'vitest';

import { startNewStages } from './start-stages';

/** A tournament service stand-in that records the start calls; the tournament has the given wizard. */
function service(wizzard?: string) {
  const calls: string[] = [];
  return {
    calls,
    reader: { tournamentId: () => 't', tournamentById: () => ({ wizzard }) },
    startStages: vi.fn(
      async (ids: string[], options: object) => void calls.push(`start ${ids.join(',')} ${JSON.stringify(options)}`),
    ),
    checkPrerequisitesForNextStage: vi.fn((id: string) => (calls.push(`check ${id}`), true)),
    finishCheckInForStage: vi.fn(async (id: string, navigate?: boolean) => void calls.push(`finish ${id} ${navigate}`)),
  };
}

describe('starting new stages', () => {
  it('starts all stages together without a wizard', async () => {
    const s = service();
    await startNewStages(s as never, ['a', 'b'], { skipGroupCreation: true });
    expect(s.calls).toEqual(['start a,b {"skipGroupCreation":true}']);
  });

  it('lets a wizard decide: each stage checked, then started through the check-in finish', async () => {
    const s = service('ravk-challenger');
    await startNewStages(s as never, ['a', 'b'], {});
    expect(s.calls).toEqual(['check a', 'finish a false', 'check b', 'finish b false']);
    expect(s.startStages).not.toHaveBeenCalled();
  });
});
