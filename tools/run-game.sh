#!/usr/bin/env bash
# Builds the game (release) with its generated asset folder and starts it: in a window where
# there is a display, otherwise headless for GUMO_EXIT_AFTER_FRAMES frames (default 6300: the
# boot road through the title to the attract demo's match and back to the title, about 105 s).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/deps.sh"
. "$here/tools/shipped-config.sh"
build=${GUMO_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" "${GUMO_SHIPPED_CMAKE_ARGS[@]}" -DGUMO_BUILD_TESTS=OFF
cmake --build "$build"
cd "$build"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  export GUMO_EXIT_AFTER_FRAMES=${GUMO_EXIT_AFTER_FRAMES:-6300}
  echo "no display: running headless for $GUMO_EXIT_AFTER_FRAMES frames"
fi
exec "$build/bin/gumotarvexium" "$@"
