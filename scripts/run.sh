#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the main job: the headless demo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUILMORA_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
"$build/tools/quilmora-demo" --out "${1:-$build/demo-frames}"
