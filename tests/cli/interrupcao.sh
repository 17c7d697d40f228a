#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Interrupting "tabulon-cli ajustar" in the middle of a large file (Ctrl+C, or a request to end)
# leaves no temporary file and no adjusted copy, keeps the data file as it was, and ends with
# 128 + the signal: 130 for SIGINT, 143 for SIGTERM. Exits 77 (skipped) when a run ends before
# the signal could reach it.
# Usage: interrupcao.sh TABULON_CLI WORK_FOLDER
set -eu
cli=$1
pasta=$2
rm -rf "$pasta"
mkdir -p "$pasta"

regras="$pasta/totais.aud"
printf '0;-1;-1;-1;-1;0;-1;-1;-1;-1;9999;;;;;0;-1;-1;-1;;8;-1;-1;-1;-1;;;;;;1;-1;-1;-1;-1;0;0;0;0;2;;\r\n' >"$regras"
dados="$pasta/sped.txt"
awk 'BEGIN {
    print "|0000|017|0|01012026|31012026|EMPRESA DE TESTE|";
    for (i = 0; i < 800000; i++)
        printf "|C170|%d|000%d|PRODUTO DE TESTE %d|1,00000|UN|10,00|0,00|0|000|5102|1|10,00|18,00|1,80|\n", i % 900 + 1, i, i;
    print "|9999|0|";
}' >"$dados"
antes=$(cksum <"$dados")

for sinal in INT TERM; do
    # A shell without job control starts background commands with SIGINT ignored; undo that.
    env --default-signal=INT,TERM "$cli" ajustar --sped -r "$regras" "$dados" >/dev/null 2>"$pasta/erros.txt" &
    pid=$!
    # Wait, at most about 30 s, for the temporary copy to appear.
    espera=0
    while ! ls -A "$pasta" | grep -q '\.tmp$'; do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" || true
            echo "A execução terminou antes do sinal; teste ignorado."
            exit 77
        fi
        espera=$((espera + 1))
        if [ "$espera" -gt 3000 ]; then
            kill -KILL "$pid"
            echo "A cópia temporária não apareceu."
            exit 1
        fi
        sleep 0.01
    done
    kill -s "$sinal" "$pid"
    codigo=0
    wait "$pid" || codigo=$?
    if [ "$codigo" -eq 0 ]; then
        echo "A execução terminou antes do sinal; teste ignorado."
        exit 77
    fi
    esperado=130
    [ "$sinal" = TERM ] && esperado=143
    if [ "$codigo" -ne "$esperado" ]; then
        echo "SIG$sinal: código de saída $codigo, esperado $esperado."
        cat "$pasta/erros.txt"
        exit 1
    fi
    sobras=$(ls -A "$pasta" | grep -v -x -e totais.aud -e sped.txt -e erros.txt || true)
    if [ -n "$sobras" ]; then
        echo "SIG$sinal deixou: $sobras"
        exit 1
    fi
    if [ "$(cksum <"$dados")" != "$antes" ]; then
        echo "SIG$sinal: o arquivo de dados mudou."
        exit 1
    fi
    echo "SIG$sinal: saída $codigo, nenhum arquivo temporário."
done
rm -rf "$pasta"
