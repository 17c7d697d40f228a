# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows programs' own parts, included by the top CMakeLists.txt in a Windows build:
# - each program carries its icon, its manifest and its version (instalacao/windows/tabulon.rc.in);
# - the window program carries Qt's Brazilian Portuguese texts (Debian's qt6-translations-l10n) as
#   resources under :/traducoes, where CarregaTraducoesQt finds them; there is no Qt folder
#   beside a Windows program to look them up in.
# Qt for Windows is static: its Windows platform plugin is linked into the program by itself.
set(TABULON_ICONE_WINDOWS ${PROJECT_SOURCE_DIR}/instalacao/windows/tabulon.ico)
set(TABULON_MANIFESTO_WINDOWS ${PROJECT_SOURCE_DIR}/instalacao/windows/tabulon.manifest)

# Adds the resources (icon, manifest, version with `descricao`) to the program `alvo`.
function(tabulon_recursos_windows alvo descricao)
    set(TABULON_PROGRAMA_WINDOWS ${alvo})
    set(TABULON_DESCRICAO_WINDOWS "${descricao}")
    set(rc ${CMAKE_BINARY_DIR}/recursos_${alvo}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/instalacao/windows/tabulon.rc.in ${rc} @ONLY)
    target_sources(${alvo} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES
        OBJECT_DEPENDS "${TABULON_ICONE_WINDOWS};${TABULON_MANIFESTO_WINDOWS}")
endfunction()

tabulon_recursos_windows(tabulon-cli
    "Tabulon - ferramenta de linha de comando para arquivos delimitados e do SPED")

if(TARGET tabulon)
    tabulon_recursos_windows(tabulon "Tabulon - arquivos delimitados e do SPED")

    set(TABULON_TRADUCOES_QT /usr/share/qt6/translations CACHE PATH
        "Pasta das traduções do Qt (pacote qt6-translations-l10n)")
    set(traducao_qt ${TABULON_TRADUCOES_QT}/qtbase_pt_BR.qm)
    if(NOT EXISTS ${traducao_qt})
        message(FATAL_ERROR
            "Falta ${traducao_qt}, as traduções do Qt: instale o pacote qt6-translations-l10n")
    endif()
    qt_add_resources(tabulon_janelas traducoes_qt PREFIX /traducoes
        BASE ${TABULON_TRADUCOES_QT} FILES ${traducao_qt})
endif()
