#!/bin/sh
# Runs a GL test binary with an X server: the one in DISPLAY, else a private Xvfb. Without
# either, the binary runs as it is and skips its GL tests, saying why.
if [ -n "$DISPLAY" ] || ! command -v xvfb-run >/dev/null 2>&1; then
    exec "$@"
fi
if xvfb-run -a -s "-screen 0 720x1280x24" true >/dev/null 2>&1; then
    exec xvfb-run -a -s "-screen 0 720x1280x24" "$@"
fi
exec "$@"
