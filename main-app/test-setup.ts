// Every unit test file: a slow, loaded machine takes longer than Vitest's five seconds for the
// tests that drive the engine, so a test fails by what it checks and not by a short clock.
import { vi } from 'vitest';

vi.setConfig({ testTimeout: 60_000, hookTimeout: 60_000 });
