import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';

import { loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../engine/ts/src/module';
import { StartPage } from './start-page';

describe('StartPage', () => {
  beforeAll(async () => {
    await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
  });

  it('shows an id computed by the engine', async () => {
    const fixture = TestBed.createComponent(StartPage);
    await fixture.whenStable();
    const text = (fixture.nativeElement as HTMLElement).querySelector('[data-testid="engine-id"]')?.textContent;
    expect(text).toMatch(/^zel:[0-9A-Za-z]{13}$/);
  });
});
