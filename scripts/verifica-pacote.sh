#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of the build folder BUILD into PASTA and checks it: the files a
# Debian package must carry are there, and lintian reports no error (E:) tag. Without lintian
# the check is skipped (exit 77) and says why.
# Usage: scripts/verifica-pacote.sh BUILD PASTA
set -eu
BUILD=$1
PASTA=$2

if ! command -v lintian >/dev/null 2>&1; then
    echo "lintian não está instalado: o pacote não foi conferido (apt-get install lintian)."
    exit 77
fi
for programa in dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$programa" >/dev/null 2>&1; then
        echo "$programa não está instalado: o pacote não foi gerado (apt-get install dpkg-dev)."
        exit 77
    fi
done

rm -rf "$PASTA"
mkdir -p "$PASTA"
cpack --config "$BUILD/CPackConfig.cmake" -B "$PASTA" >"$PASTA/cpack.log" 2>&1 || {
    cat "$PASTA/cpack.log"
    echo "cpack falhou"
    exit 1
}
pacote=$(ls "$PASTA"/*.deb)
echo "Pacote: $pacote"

# The files Debian asks for, where it asks for them.
dpkg-deb -c "$pacote" | awk '{print $6}' | sed 's|^\./|/|' >"$PASTA/conteudo.txt"
falta=0
for arquivo in \
    /usr/bin/tabulon \
    /usr/bin/tabulon-cli \
    /usr/share/doc/tabulon/copyright \
    /usr/share/doc/tabulon/changelog.gz \
    /usr/share/man/man1/tabulon.1.gz \
    /usr/share/man/man1/tabulon-cli.1.gz \
    /usr/share/bash-completion/completions/tabulon-cli \
    /usr/share/metainfo/br.com.example.tabulon.metainfo.xml \
    /usr/share/applications/tabulon.desktop \
    /usr/share/tabulon/manual/index.html \
    /usr/share/tabulon/layouts_disponiveis.txt; do
    if ! grep -qx "$arquivo" "$PASTA/conteudo.txt"; then
        echo "falta no pacote: $arquivo"
        falta=1
    fi
done
[ "$falta" -eq 0 ] || exit 1

# Every tag, for the log; errors fail the check.
lintian --no-cfg --display-level ">=pedantic" --tag-display-limit 0 "$pacote" \
    >"$PASTA/lintian.txt" 2>&1 || true
cat "$PASTA/lintian.txt"
if grep -q '^E: ' "$PASTA/lintian.txt"; then
    echo "lintian achou erros no pacote."
    exit 1
fi
echo "lintian: nenhum erro."
