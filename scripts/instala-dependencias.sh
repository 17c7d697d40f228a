#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing Tabulon need.
# Only what is missing is installed, so running it again costs a second.
# Usage: scripts/instala-dependencias.sh [MORE_PACKAGES...]
set -eu

PACOTES="
build-essential
cmake
ninja-build
pkg-config
qt6-base-dev
qt6-base-dev-tools
qt6-translations-l10n
libgl-dev
libgtest-dev
libgmock-dev
libcurl4-openssl-dev
libcpp-httplib-dev
zlib1g-dev
libsqlite3-dev
sqlite3
miller
unzip
python3
libcli11-dev
help2man
clang-format
xvfb
xauth
mawk
help2man
appstream
dpkg-dev
file
lintian
"
# Packages named on the command line join the list (e.g. those of the Windows cross build).
PACOTES="$PACOTES $*"

faltando=""
for p in $PACOTES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        faltando="$faltando $p"
    fi
done

if [ -z "$faltando" ]; then
    exit 0
fi

echo "Instalando pacotes:$faltando"
if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
# shellcheck disable=SC2086
$SUDO apt-get install -y --no-install-recommends $faltando
