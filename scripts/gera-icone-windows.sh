#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes instalacao/windows/tabulon.ico, the Windows icon of the programs and of the installer,
# from instalacao/tabulon.png (256 px, kept as PNG inside the icon; 64, 48, 32 and 16 px scaled
# down from it) with ImageMagick. Run it again after scripts/gera-icone.sh.
set -eu
cd "$(dirname "$0")/.."
convert instalacao/tabulon.png -define icon:auto-resize=256,64,48,32,16 \
    instalacao/windows/tabulon.ico
