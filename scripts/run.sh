#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the main job: a headless play of the
# built-in chart (perfect autoplay along with the simulated video), writing every 300th frame as a
# PNG file. Prints the play's result and the paths of the frames.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUILMORA_BUILD_DIR:-$root/build}"
out="${1:-$build/play-frames}"
bash "$root/scripts/build.sh"
rm -rf "$out"
mkdir -p "$out"
"$build/tools/quilmora-sim" --png "$out" --png-every 300 --pause-at-ms 30000 2>/dev/null
ls "$out"/*.png
