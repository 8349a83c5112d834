#!/usr/bin/env bash
# The main command. Installs what is missing and builds everything (the build's output goes to
# build/build.log), then:
#   - with a display: opens the game in a window, playing against the reference service. A service
#     already answering at $QUILMORA_SERVICE_ROOT (default http://127.0.0.1:8080/) is used; else one
#     is started on a free loopback port with its data in ~/.local/share/quilmora-service, and
#     stopped when the game ends.
#   - without a display, or with a folder given (scripts/run.sh DIR): plays the built-in chart
#     headless with a perfect autoplay along the simulated video (pausing once at 30 s) and writes
#     every 300th frame as PNG plus the result as JSON into a fresh folder inside DIR (default
#     build/play-frames/). Nothing already in DIR is touched.
#   - scripts/run.sh --link [quilmora://...]: what the desktop entry runs (installed on the first
#     run with a display): the game opens that shared chart's page after the title; a game already
#     running is handed the link instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUILMORA_BUILD_DIR:-$root/build}"
link=""
if [ "${1:-}" = "--link" ]; then
  link="${2:-}"
  shift $(($# >= 2 ? 2 : 1))
  # A game already running takes the link: nothing to build or start then.
  if [ -n "$link" ] && [ -x "$build/tools/quilmora/quilmora" ] &&
    "$build/tools/quilmora/quilmora" --hand-over "$link" 2>/dev/null; then
    exit 0
  fi
fi
mkdir -p "$build"
log="$build/build.log"
echo "building (log: $log) ..."
if ! bash "$root/scripts/build.sh" >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "the build failed; the whole log is $log" >&2
  exit 1
fi

headless() {
  local parent="$1" out
  mkdir -p "$parent"
  out="$(mktemp -d "$parent/run-$(date +%Y%m%d-%H%M%S)-XXXX")"
  "$build/tools/quilmora-sim" --png "$out" --png-every 300 --pause-at-ms 30000 \
    >"$out/result.json" 2>"$out/play.log"
  cat "$out/result.json"
  echo "frames: $out/frame*.png ($(ls "$out" | grep -c '^frame.*\.png$') files)"
  echo "result: $out/result.json"
}

if [ $# -gt 0 ]; then
  headless "$1"
  exit 0
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: playing headless instead (frames and result as PNG and JSON files)"
  headless "$build/play-frames"
  exit 0
fi

# The player page of the tutorial's song answers only on a quilmora service.
answers() {
  curl -s -o /dev/null --max-time 2 -f "${1}youtube/open_game_background?uid=&yt_vid=quilmora-tutorial"
}

service_root="${QUILMORA_SERVICE_ROOT:-http://127.0.0.1:8080/}"
service_root="${service_root%/}/"
service_pid=""
stop_service() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
}
trap stop_service EXIT

if answers "$service_root"; then
  echo "using the service at $service_root"
else
  data="${XDG_DATA_HOME:-$HOME/.local/share}/quilmora-service"
  mkdir -p "$data"
  service_log="$build/service.log"
  announce="$(mktemp)"
  "$build/service/quilmora-service" --port 0 --data-dir "$data" >"$announce" 2>"$service_log" &
  service_pid=$!
  service_root=""
  for _ in $(seq 100); do
    service_root="$(sed -n 's|.*listening on \(http://127\.0\.0\.1:[0-9]*/\).*|\1|p' "$announce")"
    [ -n "$service_root" ] && break
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$announce"
  if [ -z "$service_root" ]; then
    tail -n 20 "$service_log" >&2
    echo "the service did not start; its log is $service_log" >&2
    exit 1
  fi
  echo "started the service at $service_root (data: $data, log: $service_log)"
fi

# The applications menu entry and the handler of shared charts' links.
bash "$root/scripts/install-desktop-entry.sh" || echo "the desktop entry could not be installed" >&2

status=0
game_args=(--service "$service_root" --result)
[ -n "$link" ] && game_args+=("$link")
"$build/tools/quilmora/quilmora" "${game_args[@]}" 2>"$build/quilmora.log" || status=$?
if [ "$status" -eq 3 ]; then
  echo "no window could be opened: playing headless instead"
  headless "$build/play-frames"
  exit 0
fi
echo "game log: $build/quilmora.log"
exit "$status"
