# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that run the Windows build under wine64, with WIN set to the Windows
# build folder (absolute):
#   . scripts/ambiente-wine.sh
# Sets WINE (empty when wine64 is missing) and WINESERVER, and a wine prefix of our own inside the
# build folder (never the user's ~/.wine), made on first use; no display, no debug chatter, no
# offer to install .NET or a browser engine. The prefix's wine server is stopped on the way out,
# so that nothing outlives the run.
WINE=$(command -v wine64 || true)
if [ -z "$WINE" ] && [ -x /usr/lib/wine/wine64 ]; then
    WINE=/usr/lib/wine/wine64
fi
if [ -n "$WINE" ]; then
    export WINEPREFIX="${WIN:?}/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
    unset WAYLAND_DISPLAY
    WINESERVER=$(dirname "$WINE")/wineserver
    trap 'if [ -x "$WINESERVER" ]; then "$WINESERVER" -k 2>/dev/null || true; fi' EXIT
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Preparando o prefixo do wine em $WINEPREFIX ..."
        "$WINE" wineboot --init >/dev/null 2>&1 || true
    fi
fi
