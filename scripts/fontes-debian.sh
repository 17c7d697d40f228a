#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes "apt-get source" work: adds a deb-src entry next to Debian's own when the machine has
# none (a copy of Debian's entries with the source type, so the same mirrors and keys are used;
# apt checks the signatures of what it fetches), and updates the lists then.
#
#   scripts/fontes-debian.sh
set -eu

if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
fontes=/etc/apt/sources.list.d/debian.sources
if [ ! -f "$fontes" ]; then
    echo "Sem entrada deb-src e sem $fontes: acrescente uma entrada deb-src do Debian." >&2
    exit 1
fi
sed 's/^Types:.*/Types: deb-src/' "$fontes" | $SUDO tee /etc/apt/sources.list.d/tabulon-fontes.sources >/dev/null
$SUDO apt-get update
