#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds SQLite for 64-bit Windows (a static library and its headers) with Debian's mingw-w64,
# from Debian's own sqlite3 source package of the version the build machine has (so that both
# builds use the same SQLite, Debian's patches applied). Debian ships no SQLite for mingw: the
# amalgamation (sqlite3.c) is made from the sources with the build machine's compiler and tclsh,
# then compiled with the cross compiler.
#
#   scripts/compila-sqlite-mingw.sh [PREFIX]
#   scripts/compila-sqlite-mingw.sh --prefixo     prints the default PREFIX and ends
#
# PREFIX defaults to the cache folder (see cache below), outside every build tree. A finished
# build leaves PREFIX/.tabulon-pronto; a later run that finds it returns at once, so the build
# happens once per machine. The sources are fetched with apt-get, which checks them against the
# signed package index; the work folder is removed at the end.
#
# "make windows" runs it (scripts/configura-windows.sh) and configures the Windows build with
# -DTABULON_SQLITE_MINGW=PREFIX, which links the library statically into the programs.
set -eu

raiz=$(cd "$(dirname "$0")/.." && pwd)
cache=${TABULON_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tabulon}
"$raiz/scripts/instala-dependencias.sh" libsqlite3-dev >/dev/null
versao=$(dpkg-query -W -f='${Version}' libsqlite3-dev)
prefixo_padrao=$cache/sqlite3-mingw-$(echo "$versao" | tr -c 'A-Za-z0-9.+\n' '_')
if [ "${1:-}" = "--prefixo" ]; then
    echo "$prefixo_padrao"
    exit 0
fi
prefixo=${1:-$prefixo_padrao}
if [ -f "$prefixo/.tabulon-pronto" ]; then
    echo "SQLite para Windows já compilado em $prefixo"
    exit 0
fi

"$raiz/scripts/instala-dependencias.sh" g++-mingw-w64-x86-64-posix dpkg-dev tcl
# apt-get source needs a deb-src entry.
"$raiz/scripts/fontes-debian.sh"

trabalho=$cache/sqlite3-mingw-trabalho
rm -rf "$trabalho"
mkdir -p "$trabalho"
cd "$trabalho"
apt-get source --download-only "sqlite3=$versao"
# (apt has checked the files against the signed index; the uploader's own signature on the
# .dsc would need Debian's keyring)
dpkg-source --no-check -x sqlite3_*.dsc fonte >/dev/null
cd fonte

# The amalgamation, made by the sources' own build with the build machine's tools.
mkdir -p ../amalgama
cd ../amalgama
../fonte/configure --disable-tcl >/dev/null
make sqlite3.c
cd ..

# Compiled as Debian compiles its library, with the cross compiler; no run-time loading of
# extensions (the program needs none).
mkdir -p "$prefixo/include" "$prefixo/lib"
x86_64-w64-mingw32-gcc-posix -O2 -DNDEBUG -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_MAX_VARIABLE_NUMBER=250000 \
    -c amalgama/sqlite3.c -o amalgama/sqlite3.o
x86_64-w64-mingw32-ar rcs "$prefixo/lib/libsqlite3.a" amalgama/sqlite3.o
cp amalgama/sqlite3.h amalgama/sqlite3ext.h "$prefixo/include/"
cd /
rm -rf "$trabalho"
touch "$prefixo/.tabulon-pronto"
echo "SQLite para Windows instalado em $prefixo"
