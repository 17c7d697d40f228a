#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# tabulon.exe as a Windows user starts it: under wine, in a wine desktop of its own (title bars,
# maximised windows) on the X server of the run's wine session (tests/windows/sessao_wine.sh,
# Xvfb 1366x768), with a SPED file on its command line (the file in Windows-1252, in a folder
# whose name has accents). The window must show a record tab for every record of the file; a
# picture of the screen with the file open stays in PASTA/tabulon_wine.png.
#   programa_wine.sh WINE TABULON_EXE SPED PASTA PASTA_SESSAO
# WINEPREFIX comes from the caller (CTest sets it); every tabulon.exe of that prefix is ended on
# the way out, so the test runs alone. Exit 77 (skipped), with the reason, where wine, Xvfb or
# ImageMagick's import is missing.
set -eu
WINE=$1
PROGRAMA=$2
SPED=$3
PASTA=$4
SESSAO=$5

for ferramenta in "$WINE" Xvfb import; do
    if ! command -v "$ferramenta" >/dev/null 2>&1; then
        echo "ignorado: falta $ferramenta (pacotes wine64, xvfb, imagemagick)"
        exit 77
    fi
done

rm -rf "$PASTA"
pasta_arquivo="$PASTA/Declarações de março"
mkdir -p "$pasta_arquivo"
arquivo="$pasta_arquivo/sped ação.txt"
cp "$SPED" "$arquivo"
# The path as Windows sees it: wine's drive Z: is the root of this machine.
arquivo_windows="Z:$(printf '%s' "$arquivo" | tr / '\\')"

if [ ! -s "$SESSAO/tela" ]; then
    echo "a sessão do wine não está aberta (falta $SESSAO/tela): rode o teste windows.sessao_wine" >&2
    exit 1
fi
DISPLAY=:$(tr -d '\n' <"$SESSAO/tela")
export DISPLAY

# On the way out the program is ended, and its desktop with it (the wine session stays).
programa_pid=
termina() {
    if [ -n "$programa_pid" ]; then
        "$WINE" taskkill /f /im tabulon.exe </dev/null >/dev/null 2>&1 || true
        espera_fim=0
        while kill -0 "$programa_pid" 2>/dev/null && [ "$espera_fim" -lt 100 ]; do
            espera_fim=$((espera_fim + 1))
            sleep 0.1
        done
        kill "$programa_pid" 2>/dev/null || true
    fi
}
trap termina EXIT

# The Windows platform, whatever the caller asked of Qt (wine hands the environment over).
unset QT_QPA_PLATFORM

# "--abas": once the file is loaded, the program writes its record tabs' captions, one a line.
programa_windows="Z:$(printf '%s' "$PROGRAMA" | tr / '\\')"
TABULON_SERVIDOR=http://127.0.0.1:9 "$WINE" explorer /desktop=Tabulon,1366x768 \
    "$programa_windows" --abas "$arquivo_windows" \
    </dev/null >"$PASTA/abas.txt" 2>"$PASTA/programa.log" &
programa_pid=$!
espera=0
until grep -q . "$PASTA/abas.txt"; do
    espera=$((espera + 1))
    if ! kill -0 "$programa_pid" 2>/dev/null || [ "$espera" -gt 1800 ]; then
        echo "o programa não mostrou as abas do arquivo em 3 minutos:" >&2
        cat "$PASTA/programa.log" >&2
        import -window root "$PASTA/tabulon_wine.png" 2>/dev/null || true
        exit 1
    fi
    sleep 0.1
done
sleep 2 # the tabs painted
import -window root "$PASTA/tabulon_wine.png"
echo "Captura da tela: $PASTA/tabulon_wine.png"

echo "Abas:" $(cat "$PASTA/abas.txt" | tr -d '\r')
faltam=
for registro in $(cut -d'|' -f2 "$SPED" | sort -u); do
    if ! tr -d '\r' <"$PASTA/abas.txt" | grep -q "^$registro\b"; then
        faltam="$faltam $registro"
    fi
done
if [ -n "$faltam" ]; then
    echo "registros do arquivo sem aba na janela:$faltam" >&2
    exit 1
fi
# A picture of a blank screen has one colour; the window with its grid has many.
cores=$(identify -format '%k' "$PASTA/tabulon_wine.png")
if [ "$cores" -lt 16 ]; then
    echo "a captura da tela tem só $cores cores: a janela não apareceu" >&2
    exit 1
fi
echo "ok: $(wc -l <"$PASTA/abas.txt") abas, captura com $cores cores"
