#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes what a Windows user downloads, from a Windows build with the window program:
#   BUILD_WINDOWS/Tabulon-<versão>-win64.zip             unzip and run tabulon.exe
#   BUILD_WINDOWS/Tabulon-<versão>-win64-instalador.exe  the NSIS installer (instalacao/windows)
# Both hold tabulon.exe, tabulon-cli.exe, the shipped layouts, the manual (doc/manual, when
# there), the license and the notice of the bundled third-party code. Where wine64 is present the
# installer is then tried: a silent install into a folder with accents, its files, Start menu
# entry and "Abrir com Tabulon" entry, then the silent uninstall, which must leave nothing.
#   scripts/empacota-windows.sh [BUILD_WINDOWS]
set -eu
cd "$(dirname "$0")/.."
RAIZ=$(pwd)
WIN=${1:-build-windows}
case "$WIN" in /*) ;; *) WIN=$RAIZ/$WIN ;; esac

for programa in tabulon.exe tabulon-cli.exe; do
    if [ ! -f "$WIN/$programa" ]; then
        echo "Falta $WIN/$programa: rode antes 'make windows' (com o Qt para Windows)." >&2
        exit 1
    fi
done
VERSAO=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$WIN/CMakeCache.txt")
[ -n "$VERSAO" ] || { echo "Versão não encontrada em $WIN/CMakeCache.txt" >&2; exit 1; }
NOME=Tabulon-$VERSAO-win64

# --- The program's folder, as it is installed -------------------------------------------------
DIST=$WIN/distribuicao
PASTA=$DIST/$NOME
rm -rf "$DIST"
mkdir -p "$PASTA/licencas"
for programa in tabulon.exe tabulon-cli.exe; do
    x86_64-w64-mingw32-strip -o "$PASTA/$programa" "$WIN/$programa"
done
# The shipped layout set beside the programs, where they look for it first.
PUBLICACAO=publicacao/tabulon
cp "$PUBLICACAO/arquivos_texto/layouts_disponiveis.txt" \
    "$PUBLICACAO/downloads/layouts/orvane_layout_-_sped_fiscal_registros.csv" \
    "$PUBLICACAO/downloads/layouts/orvane_layout_-_sped_fiscal_campos.csv" "$PASTA/"
if [ -d doc/manual ]; then
    cp -R doc/manual "$PASTA/manual"
else
    echo "(sem doc/manual: o pacote vai sem o manual)"
fi
# Text files with Windows line ends, for Notepad of older Windows versions.
sed 's/$/\r/' LICENSE >"$PASTA/LICENSE.txt"
sed 's/$/\r/' instalacao/windows/TERCEIROS.txt >"$PASTA/TERCEIROS.txt"
sed 's/$/\r/' /usr/share/common-licenses/LGPL-3 >"$PASTA/licencas/LGPL-3.txt"

# --- Zip ------------------------------------------------------------------------------------
ZIP=$WIN/$NOME.zip
rm -f "$ZIP"
(cd "$DIST" && cmake -E tar cf "$ZIP" --format=zip "$NOME")
for arquivo in tabulon.exe tabulon-cli.exe layouts_disponiveis.txt LICENSE.txt TERCEIROS.txt; do
    unzip -l "$ZIP" "$NOME/$arquivo" >/dev/null || { echo "Falta $arquivo em $ZIP" >&2; exit 1; }
done
echo "Gerado $ZIP ($(du -k "$ZIP" | cut -f1) KB)"

# --- Installer ------------------------------------------------------------------------------
# The file lists of the installer and of the uninstaller, from the program's folder.
listas=$DIST/listas
mkdir -p "$listas"
: >"$listas/arquivos.nsh"
: >"$listas/remocao.nsh"
(cd "$PASTA" && find . -type d | sort) | while read -r pasta; do
    pasta=${pasta#.}
    janela=$(printf '%s' "$pasta" | tr / '\\')
    printf 'SetOutPath "$INSTDIR%s"\n' "$janela" >>"$listas/arquivos.nsh"
    (cd "$PASTA$pasta" && find . -maxdepth 1 -type f | sort) | while read -r arquivo; do
        arquivo=${arquivo#./}
        printf 'File "%s"\n' "$PASTA$pasta/$arquivo" >>"$listas/arquivos.nsh"
        printf 'Delete "$INSTDIR%s\\%s"\n' "$janela" "$arquivo" >>"$listas/remocao.nsh"
    done
done
# Folders removed deepest first, each only once empty.
(cd "$PASTA" && find . -mindepth 1 -type d | sort -r) | while read -r pasta; do
    printf 'RMDir "$INSTDIR%s"\n' "$(printf '%s' "${pasta#.}" | tr / '\\')" >>"$listas/remocao.nsh"
done
printf 'SetOutPath "$INSTDIR"\n' >>"$listas/arquivos.nsh"

INSTALADOR=$WIN/$NOME-instalador.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSAO="$VERSAO" -DORIGEM="$PASTA" -DLISTAS="$listas" \
    -DSAIDA="$INSTALADOR" -DTAMANHO_KB="$(du -sk "$PASTA" | cut -f1)" \
    instalacao/windows/tabulon.nsi
echo "Gerado $INSTALADOR ($(du -k "$INSTALADOR" | cut -f1) KB)"

# --- The installer tried under wine ---------------------------------------------------------
. scripts/ambiente-wine.sh
if [ -z "$WINE" ]; then
    echo "(sem wine64: o instalador não foi experimentado)"
    exit 0
fi
# A folder with accents (wine reads the command line as UTF-8 in a UTF-8 locale); without
# blanks, since NSIS takes /D= only unquoted and wine quotes an argument that has blanks.
export LC_ALL=C.UTF-8
destino='C:\Contabilização\Tabulon'
unix=$WINEPREFIX/drive_c/Contabilização/Tabulon
rm -rf "$WINEPREFIX/drive_c/Contabilização"
"$WINE" "$INSTALADOR" /S "/D=$destino"
"$WINESERVER" -w
falhas=
for arquivo in tabulon.exe tabulon-cli.exe desinstalar.exe layouts_disponiveis.txt LICENSE.txt \
    orvane_layout_-_sped_fiscal_campos.csv; do
    [ -f "$unix/$arquivo" ] || falhas="$falhas; falta $arquivo"
done
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Tabulon.lnk
[ -f "$menu" ] || falhas="$falhas; falta o atalho do menu Iniciar"
# The registry as reg shows it, less what is not printable ASCII: reg writes in the console's code
# page, where the accents of the folder do not come out as such.
consulta() { "$WINE" reg query "$@" 2>/dev/null | LC_ALL=C tr -cd '\n -~'; }
consulta 'HKLM\Software\Classes\SystemFileAssociations\.txt\shell\Tabulon' /ve |
    grep -q 'Abrir com Tabulon' || falhas="$falhas; falta o verbo Abrir com Tabulon"
consulta 'HKLM\Software\Classes\SystemFileAssociations\.txt\shell\Tabulon\command' /ve |
    grep -q '"C:\\Conta.*\\Tabulon\\tabulon.exe" "%1"' || falhas="$falhas; comando do verbo errado"
consulta 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tabulon' /v DisplayVersion |
    grep -q "$VERSAO" || falhas="$falhas; falta o registro da desinstalação"
"$WINE" "$unix/tabulon-cli.exe" --version | grep -q "v$VERSAO" ||
    falhas="$falhas; o tabulon-cli.exe instalado não roda"
if [ -n "$falhas" ]; then
    echo "Instalação no wine incompleta${falhas}" >&2
    exit 1
fi
echo "Instalado no wine em $destino: arquivos, menu Iniciar e \"Abrir com Tabulon\" conferidos"

"$WINE" "$unix/desinstalar.exe" /S
"$WINESERVER" -w
restos=$(find "$WINEPREFIX/drive_c/Contabilização" -mindepth 1 2>/dev/null || true)
if [ -n "$restos" ] || [ -f "$menu" ] ||
    consulta 'HKLM\Software\Classes\SystemFileAssociations\.txt\shell\Tabulon' /ve | grep -q Tabulon ||
    consulta 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tabulon' | grep -q Tabulon; then
    echo "A desinstalação deixou restos: $restos" >&2
    exit 1
fi
rm -rf "$WINEPREFIX/drive_c/Contabilização"
echo "Desinstalado no wine sem deixar arquivos nem registros"
