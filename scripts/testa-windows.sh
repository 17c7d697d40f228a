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
(cd "$WIN" && ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)")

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

echo "== tabulon-cli.exe exportar --formato sqlite: o sqlite3 do Linux lê o banco, igual ao do Linux"
"$LINUX/tabulon-cli" exportar --sped --formato sqlite --com-pai C100:NUM_DOC,CHV_NFE \
    -o "$DADOS/linux/banco" "$DADOS/linux/sped.txt" >/dev/null
"$WINE" "$WIN/tabulon-cli.exe" exportar --sped --formato sqlite --com-pai C100:NUM_DOC,CHV_NFE \
    -o "Z:$(printf '%s' "$DADOS/windows/banco" | tr / '\\')" \
    "Z:$(printf '%s' "$DADOS/windows/sped.txt" | tr / '\\')" >/dev/null
# The whole database but the export's time of day.
conteudo_banco() {
    set -- "$1"/*.sqlite
    [ -f "$1" ] || { echo "nenhum banco em $(dirname "$1")" >&2; return 1; }
    [ "$(sqlite3 "$1" 'PRAGMA integrity_check')" = ok ]
    sqlite3 "$1" 'UPDATE arquivo SET exportado_em = NULL'
    sqlite3 "$1" .dump
}
conteudo_banco "$DADOS/linux/banco" >"$DADOS/linux/banco.sql"
conteudo_banco "$DADOS/windows/banco" >"$DADOS/windows/banco.sql"
cmp "$DADOS/linux/banco.sql" "$DADOS/windows/banco.sql"
c170=$(sqlite3 "$DADOS"/windows/banco/*.sqlite \
    'SELECT count(*) FROM C170 WHERE linha_pai IS NOT NULL AND C100_NUM_DOC IS NOT NULL')
if [ "$c170" -eq 0 ]; then
    echo "o banco do Windows não tem registros C170 com os campos do C100" >&2
    exit 1
fi
echo "iguais: $(grep -c '^INSERT' "$DADOS/windows/banco.sql") linhas inseridas, $c170 C170 com o C100"
rm -rf "$DADOS"
