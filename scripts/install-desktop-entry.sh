#!/usr/bin/env bash
# Installs the game's desktop entry for this user: "quilmora" in the applications menu, and the
# handler of "quilmora://" links (a shared chart's page offers one), which starts the game through
# scripts/run.sh, or hands the link to the game already running. Run again after moving the
# checkout; scripts/run.sh runs it when it opens the game on a display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry="$apps/quilmora.desktop"
mkdir -p "$apps"

# The Exec line quotes the path as desktop entries want it; %u is the link clicked, if any.
quoted="$(printf '%s' "$root/scripts/run.sh" | sed 's/[\\"`$]/\\&/g')"
new="$(mktemp)"
cat >"$new" <<ENTRY
[Desktop Entry]
Type=Application
Version=1.0
Name=quilmora
Comment=Play charts along with videos
Exec=bash "$quoted" --link %u
Terminal=false
Categories=Game;
MimeType=x-scheme-handler/quilmora;
ENTRY
if cmp -s "$new" "$entry" 2>/dev/null; then
  rm -f "$new"
else
  mv "$new" "$entry"
  chmod 644 "$entry"
fi

# The link handler: through xdg-mime where the desktop has it, else in the user's mimeapps.list.
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default quilmora.desktop x-scheme-handler/quilmora
else
  list="${XDG_CONFIG_HOME:-$HOME/.config}/mimeapps.list"
  mkdir -p "$(dirname "$list")"
  touch "$list"
  if ! grep -qx 'x-scheme-handler/quilmora=quilmora.desktop;*' "$list"; then
    tmp="$(mktemp)"
    awk 'BEGIN { done = 0 }
         /^x-scheme-handler\/quilmora=/ { next }
         { print }
         /^\[Default Applications\]$/ && !done { print "x-scheme-handler/quilmora=quilmora.desktop"; done = 1 }
         END { if (!done) { print "[Default Applications]"; print "x-scheme-handler/quilmora=quilmora.desktop" } }' \
      "$list" >"$tmp"
    cat "$tmp" >"$list"
    rm -f "$tmp"
  fi
fi
command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database -q "$apps" || true
