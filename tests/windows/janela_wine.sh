#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows window test under wine with an X server of its own: Qt draws offscreen, but wine
# gives a program windows (Qt's event window among them) only with a display.
#   janela_wine.sh WINE PROGRAMA.exe [ARGUMENTOS...]
# The emulator of the window tests in the Windows build (tests/windows/testes_windows.cmake).
set -eu
WINE=$1
shift
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "falta o Xvfb (pacote xvfb): o wine só dá janelas a um programa com uma tela" >&2
    exit 1
fi
PASTA_XVFB=$(mktemp -d)
. "$(dirname "$0")/xvfb.sh"
termina_extra() { rm -rf "$PASTA_XVFB"; }
# Qt Test's report goes to a file (a Windows program's standard output does not reach us here).
relatorio=$PASTA_XVFB/relatorio.txt
situacao=0
"$WINE" "$@" -o "Z:$(printf '%s' "$relatorio" | tr / '\\'),txt" || situacao=$?
cat "$relatorio" 2>/dev/null || echo "(o teste não deixou relatório)"
exit "$situacao"
