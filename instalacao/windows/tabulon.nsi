; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer of Tabulon (NSIS 3), a 64-bit program like Tabulon itself. scripts/empacota-windows.sh builds it with
;   makensis -DVERSAO=1.2.3 -DORIGEM=<the program's folder> -DSAIDA=<installer> -DLISTAS=<folder
;            of arquivos.nsh and remocao.nsh, the file lists made from ORIGEM> tabulon.nsi
; It installs for every user of the computer (administrator rights) into Program Files\Tabulon:
; a Start menu entry, "Abrir com Tabulon" on the context menu of .txt files and Tabulon in their
; "Abrir com" list (Notepad stays the default), and an uninstaller listed in the system's
; programs. The user's data folder (%APPDATA%\Tabulon, downloaded layouts) is left to the user.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh

!define PROGRAMA "tabulon.exe"
!define CHAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tabulon"
!define CHAVE_VERBO "Software\Classes\SystemFileAssociations\.txt\shell\Tabulon"
!define CHAVE_APLICATIVO "Software\Classes\Applications\${PROGRAMA}"
!define PROGID "Tabulon.ArquivoTexto"

Name "Tabulon ${VERSAO}"
OutFile "${SAIDA}"
InstallDir "$PROGRAMFILES64\Tabulon"
InstallDirRegKey HKLM "${CHAVE_DESINSTALAR}" "InstallLocation"
BrandingText "Tabulon ${VERSAO}"
VIProductVersion "${VERSAO}.0"
VIAddVersionKey /LANG=1046 "ProductName" "Tabulon"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador do Tabulon"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSAO}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSAO}"
VIAddVersionKey /LANG=1046 "CompanyName" "Orvane"
VIAddVersionKey /LANG=1046 "LegalCopyright" "GNU GPL v3 ou posterior"

!define MUI_ICON "tabulon.ico"
!define MUI_UNICON "tabulon.ico"
!define MUI_ABORTWARNING
; The license is shown, not accepted: the GPL asks nothing of who only runs the program.
!define MUI_LICENSEPAGE_TEXT_TOP "O Tabulon é software livre, distribuído nos termos da licença abaixo."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Não é preciso aceitar a licença para usar o programa: ela trata da cópia e da distribuição."
!define MUI_LICENSEPAGE_BUTTON "&Próximo >"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAMA}"
!define MUI_FINISHPAGE_RUN_TEXT "Abrir o Tabulon"

!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_HEADER_TEXT "Licença"
!define MUI_PAGE_HEADER_SUBTEXT "Os termos em que o Tabulon é distribuído."
!insertmacro MUI_PAGE_LICENSE "${ORIGEM}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Tabulon"
    SetOutPath "$INSTDIR"
    !include "${LISTAS}/arquivos.nsh"
    WriteUninstaller "$INSTDIR\desinstalar.exe"

    CreateShortcut "$SMPROGRAMS\Tabulon.lnk" "$INSTDIR\${PROGRAMA}" "" "$INSTDIR\${PROGRAMA}" 0

    ; "Abrir com Tabulon" on the context menu of every .txt file.
    WriteRegStr HKLM "${CHAVE_VERBO}" "" "Abrir com Tabulon"
    WriteRegStr HKLM "${CHAVE_VERBO}" "Icon" "$INSTDIR\${PROGRAMA}"
    WriteRegStr HKLM "${CHAVE_VERBO}\command" "" '"$INSTDIR\${PROGRAMA}" "%1"'
    ; Tabulon in the "Abrir com" list of .txt files, under its own name.
    WriteRegStr HKLM "${CHAVE_APLICATIVO}" "FriendlyAppName" "Tabulon"
    WriteRegStr HKLM "${CHAVE_APLICATIVO}\SupportedTypes" ".txt" ""
    WriteRegStr HKLM "${CHAVE_APLICATIVO}\shell\open\command" "" '"$INSTDIR\${PROGRAMA}" "%1"'
    WriteRegStr HKLM "Software\Classes\${PROGID}" "" "Arquivo de texto (Tabulon)"
    WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\${PROGRAMA},0"
    WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\${PROGRAMA}" "%1"'
    WriteRegStr HKLM "Software\Classes\.txt\OpenWithProgids" "${PROGID}" ""

    WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayName" "Tabulon"
    WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayVersion" "${VERSAO}"
    WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "Publisher" "Orvane"
    WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\${PROGRAMA}"
    WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
    WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
    WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "NoModify" 1
    WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "NoRepair" 1
    WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "EstimatedSize" ${TAMANHO_KB}

    ; The shell shows the new menu entries at once.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    ; Only what the installer put there: a folder chosen by the user may hold other files.
    !include "${LISTAS}/remocao.nsh"
    Delete "$INSTDIR\desinstalar.exe"
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\Tabulon.lnk"
    DeleteRegKey HKLM "${CHAVE_VERBO}"
    DeleteRegKey HKLM "${CHAVE_APLICATIVO}"
    DeleteRegKey HKLM "Software\Classes\${PROGID}"
    DeleteRegValue HKLM "Software\Classes\.txt\OpenWithProgids" "${PROGID}"
    DeleteRegKey HKLM "${CHAVE_DESINSTALAR}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
