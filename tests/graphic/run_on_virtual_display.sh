#!/bin/sh
# Runs a test program on a virtual X display of its own (xvfb-run, 1920x1200), away from any
# display or video driver setting of the caller. The search for a free display number starts at
# a number taken from this shell's process id, so runs started at the same moment seldom race
# for one. The GL and X client libraries keep allocations until exit: no leak report here.
exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1920x1200x24" \
  env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "$@"
