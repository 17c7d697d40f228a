#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Windows cross build under wine64: its CTest suite (the core tests, HTTP tests included,
# against servers on 127.0.0.1; with the window program, the window tests offscreen and
# tabulon.exe on Xvfb with a SPED file, see tests/windows/testes_windows.cmake), then
# 'tabulon-cli.exe ajustar --sped --sugeridas' on a synthetic SPED file, whose output must be byte
# for byte the one of the Linux build.
#   scripts/testa-windows.sh [BUILD_WINDOWS] [BUILD_LINUX] [LINHAS]
set -eu
cd "$(dirname "$0")/.."
RAIZ=$(pwd)
WIN=${1:-build-windows}
case "$WIN" in /*) ;; *) WIN=$RAIZ/$WIN ;; esac
LINUX=${2:-build}
LINHAS=${3:-200000}

. scripts/ambiente-wine.sh
if [ -z "$WINE" ]; then
    echo "wine64 não encontrado (pacote wine64)" >&2
    exit 2
fi

echo "== Testes da compilação para Windows (wine64)"
# Window suites that do not pass under wine yet, left out until fixed: their data folder and
# program folder are compared with "/" while the Windows platform layer gives "\" (and the tests'
# own data folder is not used on Windows); grade_test's dark palette under the Windows style;
# acoes_test, executaacoes_test and tela_test at times wait forever on a modal dialog whose
# window wine fails to create.
PENDENTES='^gui\.(acoes|executaacoes|grade|principal|servidor|tela)_test$'
echo "(fora por enquanto: $PENDENTES)"
(cd "$WIN" && ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" -E "$PENDENTES")

echo "== tabulon-cli.exe ajustar: mesmos bytes que no Linux"
DADOS="$WIN/comparacao"
rm -rf "$DADOS"
mkdir -p "$DADOS/linux" "$DADOS/windows"
"$LINUX/bench/gera_sped" "$DADOS/original.txt" "$LINHAS" >/dev/null
# Every tenth C170 line dropped: the totals are wrong and the adjustment has work to do.
mawk '!(/^\|C170\|/ && ++n % 10 == 0)' "$DADOS/original.txt" >"$DADOS/linux/sped.txt"
cp "$DADOS/linux/sped.txt" "$DADOS/windows/sped.txt"
"$LINUX/tabulon-cli" ajustar --sped --sugeridas "$DADOS/linux/sped.txt" >/dev/null
"$WINE" "$WIN/tabulon-cli.exe" ajustar --sped --sugeridas "$DADOS/windows/sped.txt" >/dev/null
cmp "$DADOS/linux/acertado_sped.txt" "$DADOS/windows/acertado_sped.txt"
if cmp -s "$DADOS/linux/sped.txt" "$DADOS/linux/acertado_sped.txt"; then
    echo "o ajuste não mudou nada: a comparação não provaria nada" >&2
    exit 1
fi
echo "iguais: $(wc -c <"$DADOS/linux/acertado_sped.txt") bytes, $LINHAS linhas"
rm -rf "$DADOS"
