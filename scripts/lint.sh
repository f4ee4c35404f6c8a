#!/usr/bin/env bash
# Formatting, type and lint checks: clang-format for C++, prettier, tsc and ESLint for TypeScript
# (ESLint also holds the web app's floors: see main-app/eslint.config.mjs).
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
mapfile -t cpp < <(git ls-files -- 'main-app/engine/*.cpp' 'main-app/engine/*.hpp' 'host/*.cpp' 'host/*.hpp' 'host/*.h' | grep -v '_data\.cpp$')
if [ ${#cpp[@]} -gt 0 ]; then
  clang-format --dry-run -Werror "${cpp[@]}" || { echo "lint: clang-format found unformatted C++ (run clang-format -i)"; status=1; }
fi
cd main-app
npx prettier --check --log-level warn "**/*.{ts,mjs,html,css}" || { echo "lint: prettier found unformatted files (run npx prettier --write)"; status=1; }
npx prettier --check --log-level warn --config .prettierrc.json "../shared-assets/**/*.{ts,mjs}" || { echo "lint: prettier found unformatted edition sources"; status=1; }
npx prettier --check --log-level warn --config .prettierrc.json "../local-service/{src,test}/**/*.mjs" || { echo "lint: prettier found unformatted local-service sources"; status=1; }
npx tsc -p tsconfig.app.json --noEmit || { echo "lint: type errors in the app"; status=1; }
npx tsc -p tsconfig.e2e-pages.json --noEmit || { echo "lint: type errors in the browser tests' pages"; status=1; }
npx tsc -p engine/tsconfig.json --noEmit || { echo "lint: type errors in the engine facade"; status=1; }
npx tsc -p ../shared-assets/tsconfig.json --noEmit || { echo "lint: type errors in the edition sources"; status=1; }
started=$SECONDS
npx eslint --max-warnings 0 main.ts app features players shell storage ui-kit || { echo "lint: ESLint found problems in the app (the floors' rule is in eslint.config.mjs)"; status=1; }
echo "=== eslint took $((SECONDS - started)) s"
exit $status
