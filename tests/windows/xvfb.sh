# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the Windows tests that need an X server: starts one of its own (Xvfb, 1366x768, a
# free display number), exports DISPLAY, and stops it on the way out (after `termina_extra`, a
# function the caller may define). Needs PASTA_XVFB, a folder for its files.
xvfb_pid=
termina_extra() { :; }
termina_xvfb() {
    termina_extra
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    wait 2>/dev/null || true
}
trap termina_xvfb EXIT
mkdir -p "$PASTA_XVFB"
rm -f "$PASTA_XVFB/tela"
# Xvfb picks a free display number and writes it on file descriptor 3.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$PASTA_XVFB/tela" 2>"$PASTA_XVFB/xvfb.log" &
xvfb_pid=$!
espera_xvfb=0
until [ -s "$PASTA_XVFB/tela" ]; do
    espera_xvfb=$((espera_xvfb + 1))
    if [ "$espera_xvfb" -gt 300 ]; then
        echo "o Xvfb não começou:" >&2
        cat "$PASTA_XVFB/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
DISPLAY=:$(cat "$PASTA_XVFB/tela")
export DISPLAY
