#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures the Windows cross build (mingw-w64) in BUILD_WINDOWS, with the window program when
# QT_MINGW is a Qt for Windows (see the Makefile for where it comes from), without it when QT_MINGW
# is "nenhum". A QT_MINGW folder that holds no Qt yet gets one: scripts/compila-qt-mingw.sh
# builds it there (once; later runs find it finished).
# SQLite for the database export: SQLITE_MINGW when given (a folder with include/ and
# lib/libsqlite3.a), none when it is "nenhum", else Debian's source built for mingw into the cache
# folder by scripts/compila-sqlite-mingw.sh (once per machine, a minute).
#   scripts/configura-windows.sh BUILD_WINDOWS QT_MINGW [SQLITE_MINGW]
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:?pasta da compilação para Windows}
QT=${2:?pasta do Qt para Windows, ou "nenhum"}
case "$QT" in /* | nenhum) ;; *) QT=$(pwd)/$QT ;; esac
SQLITE=${3:-}
if [ -z "$SQLITE" ]; then
    ./scripts/compila-sqlite-mingw.sh
    SQLITE=$(./scripts/compila-sqlite-mingw.sh --prefixo)
fi
case "$SQLITE" in /* | nenhum) ;; *) SQLITE=$(pwd)/$SQLITE ;; esac

if [ "$QT" = nenhum ]; then
    set -- -DTABULON_JANELAS=OFF -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
else
    cadeia="$QT/lib/cmake/Qt6/qt.toolchain.cmake"
    if [ ! -f "$cadeia" ]; then
        echo "Sem Qt para Windows em $QT: compilando-o ali (uma vez só)."
        ./scripts/compila-qt-mingw.sh "$QT"
    fi
    [ -f "$cadeia" ] || { echo "O Qt para Windows em $QT não tem $cadeia" >&2; exit 1; }
    set -- -DTABULON_JANELAS=ON "-DCMAKE_TOOLCHAIN_FILE=$cadeia" \
        "-DQT_CHAINLOAD_TOOLCHAIN_FILE=$(pwd)/cmake/mingw-w64.cmake" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
fi

# (SQLite is looked up afresh at every configuration, so that another SQLITE_MINGW takes effect)
if [ "$SQLITE" = nenhum ]; then
    set -- "$@" -DTABULON_SQLITE_MINGW= "-USQLite3_*"
else
    set -- "$@" "-DTABULON_SQLITE_MINGW=$SQLITE" "-USQLite3_*"
fi

# A toolchain is read when a build folder is first configured: a folder made with another Qt (or
# none) is made again from the start.
marca="$BUILD/.qt-mingw"
if [ -f "$BUILD/CMakeCache.txt" ] && [ "$(cat "$marca" 2>/dev/null)" != "$QT" ]; then
    echo "A compilação em $BUILD usou outro Qt para Windows: refazendo-a."
    rm -rf "$BUILD"
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
printf '%s\n' "$QT" >"$marca"
