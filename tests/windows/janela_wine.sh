#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows window test under wine on the display of the run's wine session
# (tests/windows/sessao_wine.sh): Qt draws offscreen, but wine gives a program windows (Qt's
# event window and its modal loops' among them) only with a display.
#   janela_wine.sh WINE PASTA_SESSAO PROGRAMA.exe [ARGUMENTOS...]
# The emulator of the window tests in the Windows build (tests/windows/testes_windows.cmake).
set -eu
WINE=$1
SESSAO=$2
shift 2
if [ ! -s "$SESSAO/tela" ]; then
    echo "a sessão do wine não está aberta (falta $SESSAO/tela): rode o teste windows.sessao_wine" >&2
    exit 1
fi
DISPLAY=:$(tr -d '\n' <"$SESSAO/tela")
export DISPLAY
# Wine hands a Windows program no QT_* variable of ours (they would name this machine's Qt and
# paths), but it passes WINEQT_X on as QT_X. So the test's QT_QPA_PLATFORM=offscreen, and the
# offscreen platform's font folder, reach Qt.
for variavel in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    export "WINE$variavel=$(printenv "$variavel")"
done
# Qt Test's report goes to a file (a Windows program's standard output does not reach us here).
pasta=$(mktemp -d)
trap 'rm -rf "$pasta"' EXIT
relatorio=$pasta/relatorio.txt
situacao=0
"$WINE" "$@" -o "Z:$(printf '%s' "$relatorio" | tr / '\\'),txt" </dev/null || situacao=$?
cat "$relatorio" 2>/dev/null || echo "(o teste não deixou relatório)"
exit "$situacao"
