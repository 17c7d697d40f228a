#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the benchmarks on a synthetic SPED Fiscal file of about 1.4 million lines (~190 MB),
# generated once into bench/dados/. Usage: bench/executa.sh [BUILD_DIR] [LINHAS]
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
LINHAS=${2:-1400000}
mkdir -p bench/dados
# The name carries the layout the generator writes, and the generation of its contents (keys and
# sums that keep the content rules), so that a file of an older generator is not reused.
ARQUIVO=bench/dados/sped_017_regras_${LINHAS}.txt
if [ ! -f "$ARQUIVO" ]; then
    "$BUILD/bench/gera_sped" "$ARQUIVO" "$LINHAS"
fi
"$BUILD/bench/bench_carga" "$ARQUIVO"
echo
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_janela" "$ARQUIVO"
echo
"$BUILD/bench/bench_ajuste" "$ARQUIVO" bench
echo
"$BUILD/bench/bench_verificacao" "$ARQUIVO"
echo
# 50 million one-byte lines, every one a problem: the check's memory must stay flat.
"$BUILD/bench/bench_verificacao" --linhas-ruins 50000000 bench/dados
echo
"$BUILD/bench/bench_xlsx" "$ARQUIVO" bench
echo
"$BUILD/bench/bench_exportacao" "$ARQUIVO"
echo
"$BUILD/bench/bench_grade" "$ARQUIVO"
echo
"$BUILD/bench/bench_totais" bench/dados
echo
"$BUILD/bench/bench_comparacao" "$ARQUIVO"
