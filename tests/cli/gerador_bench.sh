#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The synthetic SPED file of the benchmarks is one that "tabulon-cli verificar" finds right (a
# small one here; the benchmarks write 1.4 million lines with the same generator).
# Usage: gerador_bench.sh GERA_SPED TABULON_CLI WORK_FOLDER
set -eu
gera=$1
cli=$2
pasta=$3
mkdir -p "$pasta"
arquivo="$pasta/gerado_bench.txt"
"$gera" "$arquivo" 30000 >/dev/null
"$cli" verificar "$arquivo"
rm -f "$arquivo"
