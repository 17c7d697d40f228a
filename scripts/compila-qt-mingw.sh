#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt 6 base for 64-bit Windows (Core, Gui, Widgets, Test and the Windows platform plugin;
# static, with a static C/C++ runtime) with Debian's mingw-w64, from Debian's own qt6-base source
# package, the build machine's Qt of the same version serving as host tools (moc, rcc, uic).
#
#   scripts/compila-qt-mingw.sh [PREFIX]
#
# PREFIX defaults to the cache folder (see qt_mingw_cache below). A finished build leaves
# PREFIX/.tabulon-pronto; a later run that finds it returns at once, so the build happens once per
# machine. The sources are fetched with apt-get (signatures checked by apt), which needs a deb-src
# entry: one is added next to Debian's own when there is none. The work folder is removed at the
# end; Qt embeds its install paths, so build it where it will be used.
set -eu

VERSAO_QT=6.4.2
cache=${TABULON_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tabulon}
prefixo=${1:-$cache/qt6-mingw-$VERSAO_QT}
case "$prefixo" in /*) ;; *) prefixo=$(pwd)/$prefixo ;; esac
termina_se_pronto() {
    if [ -f "$prefixo/.tabulon-pronto" ]; then
        echo "Qt para Windows já compilado em $prefixo"
        exit 0
    fi
}
termina_se_pronto
# One build at a time on this machine (they share the work folder): a second caller waits for the
# first, then finds its prefix done or builds it.
mkdir -p "$cache"
exec 9>"$cache/qt6-mingw.lock"
flock 9
termina_se_pronto

raiz=$(cd "$(dirname "$0")/.." && pwd)
"$raiz/scripts/instala-dependencias.sh" g++-mingw-w64-x86-64-posix dpkg-dev

# apt-get source needs a deb-src entry.
"$raiz/scripts/fontes-debian.sh"

versao_host=$(dpkg-query -W -f='${Version}' qt6-base-dev)
case "$versao_host" in
    "$VERSAO_QT"*) ;;
    *) echo "O Qt desta máquina é $versao_host; o Qt para Windows precisa do mesmo ($VERSAO_QT)." >&2
       exit 1 ;;
esac

trabalho=$cache/qt6-mingw-trabalho
rm -rf "$trabalho"
mkdir -p "$trabalho"
cd "$trabalho"
apt-get source --download-only "qt6-base=$versao_host"
tar xf qt6-base_*.orig.tar.*
fonte=$(find . -maxdepth 1 -type d -name 'qtbase-everywhere-src-*' | head -n 1)
[ -n "$fonte" ] || { echo "Fonte do qt6-base não encontrada em $trabalho" >&2; exit 1; }

# 6.4.2's Windows plugin does not build with OpenGL off unless isSoftwareGl() also asks for it.
sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    "$fonte/src/plugins/platforms/windows/qwindowswindow.cpp"

mkdir -p compilacao
cd compilacao
cmake -G Ninja "../$fonte" -DCMAKE_TOOLCHAIN_FILE="$raiz/cmake/mingw-w64-base.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefixo" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=OFF -DFEATURE_static_runtime=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF -DFEATURE_icu=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_sql_sqlite=OFF -DFEATURE_vulkan=OFF -DFEATURE_zstd=OFF -DFEATURE_openssl=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_testlib=ON
cmake --build . --parallel "$(nproc 2>/dev/null || echo 2)"
cmake --install .
cd /
rm -rf "$trabalho"
touch "$prefixo/.tabulon-pronto"
echo "Qt para Windows instalado em $prefixo"
