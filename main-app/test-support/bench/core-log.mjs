// The long log of the engine's core benchmark, written by the native bench_core_log (the
// engine module carries no benchmark code): `count` transactions of one tournament.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

const logTool = join(import.meta.dirname, '..', '..', '..', 'build', 'engine-native', 'bench_core_log');

export function coreLog(count) {
  const output = execFileSync(process.env.ZEL_BENCH_CORE_LOG ?? logTool, [String(count)], { maxBuffer: 1 << 30 });
  return JSON.parse(output).transactions;
}
