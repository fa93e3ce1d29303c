#!/usr/bin/env bash
# Installs what the program needs, builds it and starts the client on its embedded database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec build/bin/lumo "$@"
