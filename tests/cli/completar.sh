#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of tabulon-cli, as bash runs it on Tab: commands, each command's options
# (read from the tool), fixed choices and folders.
# Usage: completar.sh COMPLETION_FILE TABULON_CLI
set -eu
COMPLETAR=$1
CLI=$2
if ! command -v bash >/dev/null 2>&1; then
    echo "bash não está instalado."
    exit 77
fi
PASTA=$(mktemp -d)
trap 'rm -rf "$PASTA"' EXIT
mkdir "$PASTA/planilhas"
: >"$PASTA/regras.aud"
: >"$PASTA/outro.txt"

# Runs the completion on a command line ending at the cursor; prints the answers sorted, one
# a line.
completa() {
    bash -c '
        . "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _tabulon_cli
        printf "%s\n" "${COMPREPLY[@]}" | sort
    ' completar "$COMPLETAR" "$@"
}

falhas=0
confere() {
    esperado=$1
    shift
    obtido=$(cd "$PASTA" && completa "$@" | tr '\n' ' ' | sed 's/ $//')
    if [ "$obtido" != "$esperado" ]; then
        echo "completar \"$*\": esperado \"$esperado\", obtido \"$obtido\""
        falhas=1
    fi
}

confere "exportar" "$CLI" exp
confere "verificar" "$CLI" ver
confere "--registros" "$CLI" exportar --sped --reg
confere "--saida --sped" "$CLI" exportar --s
confere "--quiet" "$CLI" verificar --qu       # the tool's own options after a command
confere "--servidor" "$CLI" atualizar --ser
confere "texto" "$CLI" verificar --formato t
confere "csv sqlite xlsx" "$CLI" exportar --formato ""
confere "csv json texto" "$CLI" comparar --formato ""
confere "planilhas" "$CLI" exportar -o pla
confere "regras.aud" "$CLI" ajustar -r reg
confere "outro.txt" "$CLI" verificar out
[ "$falhas" -eq 0 ] && echo "completar: tudo certo"
exit "$falhas"
