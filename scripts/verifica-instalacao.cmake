# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build folder BUILD into the empty prefix PREFIXO and checks the installed tree:
# every file in its place, and the installed programs run and find the shipped layouts in
# share/tabulon (nothing lies next to them in bin/).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIXO})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIXO}
    RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install falhou (${rc})")
endif()

set(esperados
    bin/tabulon
    bin/tabulon-cli
    share/tabulon/layouts_disponiveis.txt
    share/tabulon/orvane_layout_-_sped_fiscal_registros.csv
    share/tabulon/orvane_layout_-_sped_fiscal_campos.csv
    share/tabulon/publicacao/tabulon/arquivos_texto/ultima_versao.txt
    share/tabulon/publicacao/tabulon/downloads/layouts/orvane_layout_-_sped_fiscal_campos.csv
    share/applications/tabulon.desktop
    share/icons/hicolor/scalable/apps/tabulon.svg
    share/icons/hicolor/256x256/apps/tabulon.png
    share/metainfo/br.com.example.tabulon.metainfo.xml
    share/bash-completion/completions/tabulon-cli
    share/doc/tabulon/copyright
    share/doc/tabulon/changelog.gz
    share/tabulon/manual/index.html
    share/tabulon/manual/ajustes.html
    share/man/man1/tabulon.1.gz
    share/man/man1/tabulon-cli.1.gz)
foreach(arquivo ${esperados})
    if(NOT EXISTS ${PREFIXO}/${arquivo})
        message(FATAL_ERROR "falta ${arquivo} na instalação")
    endif()
endforeach()
file(GLOB ao_lado ${PREFIXO}/bin/*)
list(LENGTH ao_lado n)
if(NOT n EQUAL 2)
    message(FATAL_ERROR "bin/ deveria ter só os dois programas: ${ao_lado}")
endif()

file(READ ${PREFIXO}/share/applications/tabulon.desktop desktop)
if(NOT desktop MATCHES "\nExec=tabulon %F\n" OR NOT desktop MATCHES "\nIcon=tabulon\n"
   OR NOT desktop MATCHES "\nMimeType=text/plain;")
    message(FATAL_ERROR "tabulon.desktop não abre o programa instalado:\n${desktop}")
endif()
# The manual pages are compressed, as Debian wants them.
foreach(pagina tabulon tabulon-cli)
    execute_process(COMMAND gzip -dc ${PREFIXO}/share/man/man1/${pagina}.1.gz
        OUTPUT_VARIABLE manual RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT manual MATCHES "\\.SH EXAMPLES" OR NOT manual MATCHES "\\.SH FILES"
       OR NOT manual MATCHES "\\.SH ENVIRONMENT")
        message(FATAL_ERROR "a página de manual ${pagina}.1.gz não tem EXAMPLES, ENVIRONMENT e FILES")
    endif()
endforeach()
if(NOT manual MATCHES "ajustar")
    message(FATAL_ERROR "a página de manual não descreve os comandos")
endif()

execute_process(COMMAND ${PREFIXO}/bin/tabulon-cli --version
    OUTPUT_VARIABLE versao RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT versao STREQUAL "Tabulon v1.0.11\n")
    message(FATAL_ERROR "tabulon-cli --version instalado: ${rc} \"${versao}\"")
endif()

# The window, offscreen, with an unreachable publisher: its "Layout:" choices.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                        TABULON_SERVIDOR=http://127.0.0.1:9 HOME=${PREFIXO}/casa
                        XDG_CONFIG_HOME=${PREFIXO}/casa/.config XDG_DATA_HOME=${PREFIXO}/casa/dados
                        ${PREFIXO}/bin/tabulon --layouts
    OUTPUT_VARIABLE layouts RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT layouts STREQUAL "Nenhum\nSped Fiscal\n")
    message(FATAL_ERROR "tabulon instalado não achou o layout em share/: ${rc} \"${layouts}\"")
endif()
message(STATUS "instalação conferida em ${PREFIXO}")
