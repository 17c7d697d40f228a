#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The one wine session shared by every Windows test of a CTest run (the fixture of
# tests/windows/testes_windows.cmake):
#   sessao_wine.sh inicia WINE PASTA   one X server (Xvfb) for the whole run, its display number
#                                      written to PASTA/tela; the wine server of WINEPREFIX
#                                      started persistent and the prefix made ready, so that
#                                      wine's desktop and its own processes belong to that display
#                                      for the whole run
#   sessao_wine.sh termina WINE PASTA  ends the wine server and the X server
# Wine's own processes (its server, its desktop, its services) outlive the program that started
# them: they are started here with their output away from CTest's pipe, which a test's run waits
# to see closed. A display for the whole run, because wine's desktop window stays on the display
# of the program that made it first; a display that went away with one suite left the next
# without windows.
set -eu
ACAO=$1
WINE=$2
PASTA=$3
WINESERVER=$(dirname "$(command -v "$WINE")")/wineserver
: "${WINEPREFIX:?}"

termina() {
    "$WINESERVER" -k 2>/dev/null || true
    if [ -s "$PASTA/xvfb.pid" ]; then
        kill "$(cat "$PASTA/xvfb.pid")" 2>/dev/null || true
    fi
    rm -f "$PASTA/tela" "$PASTA/xvfb.pid"
}

case "$ACAO" in
termina)
    termina
    exit 0
    ;;
inicia) ;;
*)
    echo "uso: sessao_wine.sh inicia|termina WINE PASTA" >&2
    exit 2
    ;;
esac

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "falta o Xvfb (pacote xvfb): o wine só dá janelas a um programa com uma tela" >&2
    exit 1
fi
# What an earlier run left (a killed run skips its cleanup).
termina
mkdir -p "$PASTA"

# Xvfb picks a free display number and writes it on file descriptor 3.
setsid Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp \
    3>"$PASTA/tela.tmp" </dev/null >/dev/null 2>"$PASTA/xvfb.log" &
echo $! >"$PASTA/xvfb.pid"
espera=0
until [ -s "$PASTA/tela.tmp" ]; do
    espera=$((espera + 1))
    if [ "$espera" -gt 300 ]; then
        echo "o Xvfb não começou:" >&2
        cat "$PASTA/xvfb.log" >&2
        termina
        exit 1
    fi
    sleep 0.1
done
DISPLAY=:$(tr -d '\n' <"$PASTA/tela.tmp")
export DISPLAY
unset WAYLAND_DISPLAY

# The server persists (-p) until "termina": wine's desktop and services, which it would end with
# the last program, stay on this display for every test.
setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1
"$WINE" wineboot --init </dev/null >"$PASTA/wineboot.log" 2>&1 || {
    echo "o wineboot falhou:" >&2
    cat "$PASTA/wineboot.log" >&2
    termina
    exit 1
}
# (the display is named only now, when the session is ready)
mv "$PASTA/tela.tmp" "$PASTA/tela"
echo "sessão do wine pronta na tela $DISPLAY"
