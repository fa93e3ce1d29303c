#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
cd build
status=0
ctest --output-on-failure --parallel "$(nproc)" "$@" || status=$?
if [ "$status" -ne 0 ] && [ -f Testing/Temporary/LastTest.log ]; then
    # The failed cases again, last, so that a cut log still shows them.
    echo "--- failed cases ---"
    grep -a -A4 -E '^(FAIL!|XPASS|QFATAL)' Testing/Temporary/LastTest.log | head -n 200 || true
fi
exit "$status"
