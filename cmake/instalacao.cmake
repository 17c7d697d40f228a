# SPDX-License-Identifier: GPL-3.0-or-later
# Installation and the Debian package.
#
# `cmake --install` lays the program out as any desktop program on Linux:
#   bin/tabulon, bin/tabulon-cli
#   share/tabulon/             the shipped layout set and the layout list (the program finds them
#                              from bin/ through ../share/tabulon, see src/layouts/instalacao.h)
#   share/tabulon/manual/      the manual (HTML), opened by "Ajuda" beside the layouts
#   share/tabulon/publicacao/  the publisher's files, ready to be served by any web server
#   share/applications/tabulon.desktop, share/icons/hicolor/.../tabulon.{svg,png},
#   share/metainfo/br.com.example.tabulon.metainfo.xml (AppStream)
#   share/man/man1/tabulon.1.gz, share/man/man1/tabulon-cli.1.gz
#   share/bash-completion/completions/tabulon-cli
#   share/doc/tabulon/copyright, share/doc/tabulon/changelog.gz
# `cmake --build build --target package` (make package) builds tabulon_<version>_<arch>.deb;
# make package configures with TABULON_ENDURECIMENTO, Debian's hardening flags.
include(GNUInstallDirs)

set(TABULON_PASTA_DADOS ${CMAKE_INSTALL_DATADIR}/tabulon)
# The data folder seen from the program's folder, for a relocatable lookup.
file(RELATIVE_PATH TABULON_DADOS_RELATIVOS
    ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${TABULON_PASTA_DADOS})
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/layouts/instalacao.cpp PROPERTIES
    COMPILE_DEFINITIONS TABULON_DADOS_RELATIVOS="${TABULON_DADOS_RELATIVOS}")

# The manual beside the shipped layouts in the build folder too, where "Ajuda" looks for it.
set(TABULON_MANUAL ${PROJECT_SOURCE_DIR}/doc/manual)
add_custom_target(manual_distribuido ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TABULON_MANUAL} ${CMAKE_BINARY_DIR}/manual
    VERBATIM)
if(TARGET tabulon)
    add_dependencies(tabulon manual_distribuido)
endif()

install(TARGETS tabulon-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tabulon)
    install(TARGETS tabulon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${TABULON_LAYOUTS_DISTRIBUIDOS} DESTINATION ${TABULON_PASTA_DADOS})
install(DIRECTORY ${TABULON_MANUAL}/ DESTINATION ${TABULON_PASTA_DADOS}/manual)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/publicacao/ DESTINATION ${TABULON_PASTA_DADOS}/publicacao)

if(NOT WIN32)
    set(TABULON_INSTALACAO ${PROJECT_SOURCE_DIR}/instalacao)
    install(FILES ${TABULON_INSTALACAO}/tabulon.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${TABULON_INSTALACAO}/tabulon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${TABULON_INSTALACAO}/tabulon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
    install(FILES ${TABULON_INSTALACAO}/tabulon.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME br.com.example.tabulon.metainfo.xml)
    install(FILES ${TABULON_INSTALACAO}/tabulon-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tabulon-cli)
    install(FILES ${TABULON_INSTALACAO}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tabulon)

    # Manual pages and the changelog go compressed, without a time stamp in the gzip header
    # (-n), so that the same sources give the same package.
    find_program(GZIP gzip REQUIRED)
    set(TABULON_COMPRIMIDOS)
    function(tabulon_comprime origem destino)
        add_custom_command(OUTPUT ${destino}
            COMMAND ${GZIP} -9 -n -c ${origem} > ${destino}
            DEPENDS ${origem}
            COMMENT "Comprimindo ${destino}")
        set(TABULON_COMPRIMIDOS ${TABULON_COMPRIMIDOS} ${destino} PARENT_SCOPE)
    endfunction()
    tabulon_comprime(${TABULON_INSTALACAO}/tabulon.1 ${CMAKE_BINARY_DIR}/tabulon.1.gz)
    tabulon_comprime(${TABULON_INSTALACAO}/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
    install(FILES ${CMAKE_BINARY_DIR}/tabulon.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tabulon)
    # The command-line tool's page is made by help2man (CMakeLists.txt, target manual_cli).
    if(TARGET manual_cli)
        tabulon_comprime(${TABULON_PAGINA_MANUAL} ${TABULON_PAGINA_MANUAL}.gz)
        install(FILES ${TABULON_PAGINA_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
    add_custom_target(comprimidos ALL DEPENDS ${TABULON_COMPRIMIDOS})
endif()

# --- Debian package --------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tabulon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "visualizador e ajustador de arquivos delimitados e do SPED Fiscal")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvane <tabulon@example.com.br>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TABULON_SERVIDOR_PADRAO}/tabulon")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Abre arquivos de texto delimitados de poucos MB até 1 GB, separa as linhas\n\
por registro em abas, busca valores, verifica arquivos do SPED Fiscal\n\
(EFD ICMS/IPI), ajusta os totais de linhas e exporta registros em CSV ou\n\
planilhas Excel. Inclui a ferramenta de linha de comando tabulon-cli, o\n\
layout do SPED Fiscal e um manual em HTML.")
# The libraries come from dpkg-shlibdeps; the Qt platform plugins come with libqt6gui6.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
