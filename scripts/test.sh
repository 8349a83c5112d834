#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUILMORA_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
# A short run of every fuzz target (clang build in build-fuzz/).
bash "$root/scripts/fuzz.sh" 20
# The tests again under AddressSanitizer + UndefinedBehaviorSanitizer, and the threaded suites
# under ThreadSanitizer (build-asan/, build-tsan/).
bash "$root/scripts/sanitize.sh"
