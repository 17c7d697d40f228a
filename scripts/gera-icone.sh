#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws instalacao/tabulon.png, the bitmap twin of instalacao/tabulon.svg (same shapes, same
# colours), with ImageMagick. Run it again after changing the drawing in either file.
set -eu
cd "$(dirname "$0")/.."
convert -size 256x256 xc:none \
    -fill '#1f6f5c' -draw 'roundrectangle 16,40 239,239 20,20' \
    -fill '#2e9c81' -draw 'roundrectangle 36,16 119,59 12,12' \
    -fill '#ffffff' -draw 'roundrectangle 36,64 219,219 8,8' \
    -fill '#d8efe8' -draw 'rectangle 36,64 219,93' \
    -fill '#e0a526' -draw 'rectangle 90,132 145,151' \
    -stroke '#1f6f5c' -strokewidth 4 \
    -draw 'line 36,94 220,94' -draw 'line 36,126 220,126' -draw 'line 36,158 220,158' \
    -draw 'line 36,190 220,190' -draw 'line 84,64 84,220' -draw 'line 152,64 152,220' \
    -strip PNG32:instalacao/tabulon.png
