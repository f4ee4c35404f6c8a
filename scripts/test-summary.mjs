// Sums the result files of every suite (GoogleTest JSON, Vitest JSON) into the
// one line CI reads: "N passed, N failed". A suite that failed without writing
// results (a crash, a lint or build error) counts as one failed test.
// Usage: node test-summary.mjs <results-dir> [failed-step ...]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';

const [dir, ...failedSteps] = process.argv.slice(2);

function files(root) {
  return readdirSync(root).flatMap((name) => {
    const path = join(root, name);
    return statSync(path).isDirectory() ? files(path) : path.endsWith('.json') ? [path] : [];
  });
}

let passed = 0;
let failed = 0;
// One line per suite: files in a sub-folder (one per test process) are summed.
const perSuite = new Map();
const failedByFile = new Map();
// The failed tests by name, with the first lines of their messages: CI shows
// only the end of the output, and this is what it must show.
const failures = [];
const firstLines = (text) => String(text ?? '').split('\n').slice(0, 4).map((l) => `    ${l.slice(0, 300)}`);
function collectFailures(result) {
  for (const file of result.testResults ?? [])
    for (const test of file.assertionResults ?? [])
      if (test.status === 'failed') failures.push([`${file.name}: ${test.fullName}`, ...firstLines(test.failureMessages?.[0])]);
  for (const suite of result.testsuites ?? [])
    for (const test of suite.testsuite ?? [])
      if (test.failures?.length) failures.push([`${suite.name}.${test.name}`, ...firstLines(test.failures[0].failure)]);
}
for (const file of files(dir)) {
  const result = JSON.parse(readFileSync(file, 'utf8'));
  let p = 0;
  let f = 0;
  if (typeof result.numPassedTests === 'number') {
    p = result.numPassedTests;
    f = result.numFailedTests + (result.success === false && result.numFailedTests === 0 ? 1 : 0);
  } else if (typeof result.tests === 'number' && typeof result.failures === 'number') {
    f = result.failures + (result.errors ?? 0);
    p = result.tests - result.failures - (result.disabled ?? 0);
  } else continue;
  collectFailures(result);
  passed += p;
  failed += f;
  failedByFile.set(file, f);
  const suite = file.slice(dir.length + 1).split('/')[0];
  const sum = perSuite.get(suite) ?? { p: 0, f: 0 };
  perSuite.set(suite, { p: sum.p + p, f: sum.f + f });
}
for (const lines of failures.slice(0, 30)) console.log(`FAILED ${lines.join('\n')}`);
if (failures.length > 30) console.log(`... and ${failures.length - 30} more failed tests`);
for (const [suite, { p, f }] of perSuite) console.log(`${suite}: ${p} passed, ${f} failed`);
for (const step of failedSteps) {
  // A failed step whose failures already show in its results adds nothing more.
  const alreadyFailed = [...failedByFile].some(([file, f]) => file.includes(step) && f > 0);
  if (!alreadyFailed) {
    failed += 1;
    console.log(`${step}: failed without failing tests of its own (see its output above)`);
  }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
