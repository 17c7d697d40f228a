#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs each fuzz harness built in BUILD for SEGUNDOS seconds, one after another, from the seed
# inputs in the tree (fuzz/corpus/ and the SPED fixtures of tests/dados/sped); the inputs each
# run finds interesting go to BUILD/fuzz/corpus/, and an input that breaks a harness to
# BUILD/fuzz/achados/. Exits 1 when any harness broke.
#   fuzz/executa.sh BUILD [SEGUNDOS] [ALVO...]
set -u
BUILD=${1:?uso: fuzz/executa.sh BUILD [SEGUNDOS] [ALVO...]}
SEGUNDOS=${2:-120}
shift
[ $# -gt 0 ] && shift
ALVOS=${*:-"verificacao correcao planilha regras cli"}
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
# Absolute: the command-line harness works in a folder of its own.
BUILD=$(cd "$BUILD" && pwd)
SAIDA="$BUILD/fuzz"
mkdir -p "$SAIDA/achados"

falhas=""
for alvo in $ALVOS; do
    corpus="$SAIDA/corpus/$alvo"
    mkdir -p "$corpus"
    [ -d "$RAIZ/fuzz/corpus/$alvo" ] && cp "$RAIZ/fuzz/corpus/$alvo"/* "$corpus"/
    case $alvo in
    verificacao | correcao | planilha) cp "$RAIZ"/tests/dados/sped/*.txt "$corpus"/ ;;
    esac
    extra=""
    [ -f "$RAIZ/fuzz/$alvo.dict" ] && extra="-dict=$RAIZ/fuzz/$alvo.dict"
    echo "== fuzz_$alvo: $SEGUNDOS s"
    # shellcheck disable=SC2086
    if ! "$BUILD/fuzz/fuzz_$alvo" "$corpus" -max_total_time="$SEGUNDOS" -max_len=65536 \
        -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$SAIDA/achados/${alvo}-" $extra 2>"$SAIDA/$alvo.log"; then
        falhas="$falhas $alvo"
        tail -n 40 "$SAIDA/$alvo.log"
    fi
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)" "$SAIDA/$alvo.log"
done
if [ -n "$falhas" ]; then
    echo "Alvos com falha:$falhas (entradas em $SAIDA/achados/)"
    exit 1
fi
echo "Nenhuma falha."
