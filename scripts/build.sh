#!/usr/bin/env bash
# Configures and builds everything into build/ (programs in build/bin, tests in build/tests).
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache may reuse objects compiled against the shared precompiled headers.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S . -B build -G Ninja
cmake --build build
