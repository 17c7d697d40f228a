# SPDX-License-Identifier: GPL-3.0-or-later
# Installation and the Debian package.
#
# `cmake --install` lays the program out as any desktop program on Linux:
#   bin/tabulon, bin/tabulon-cli
#   share/tabulon/             the shipped layout set and the layout list (the program finds them
#                              from bin/ through ../share/tabulon, see src/layouts/instalacao.h)
#   share/tabulon/publicacao/  the publisher's files, ready to be served by any web server
#   share/applications/tabulon.desktop, share/icons/hicolor/.../tabulon.{svg,png}
#   share/man/man1/tabulon-cli.1
# `cmake --build build --target package` (make package) builds tabulon_<version>_<arch>.deb.
include(GNUInstallDirs)

set(TABULON_PASTA_DADOS ${CMAKE_INSTALL_DATADIR}/tabulon)
# The data folder seen from the program's folder, for a relocatable lookup.
file(RELATIVE_PATH TABULON_DADOS_RELATIVOS
    ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${TABULON_PASTA_DADOS})
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/layouts/instalacao.cpp PROPERTIES
    COMPILE_DEFINITIONS TABULON_DADOS_RELATIVOS="${TABULON_DADOS_RELATIVOS}")

install(TARGETS tabulon-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tabulon)
    install(TARGETS tabulon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${TABULON_LAYOUTS_DISTRIBUIDOS} DESTINATION ${TABULON_PASTA_DADOS})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/publicacao/ DESTINATION ${TABULON_PASTA_DADOS}/publicacao)

if(NOT WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/instalacao/tabulon.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/instalacao/tabulon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${PROJECT_SOURCE_DIR}/instalacao/tabulon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

    # The command-line tool's manual page, made from its --help and --version by help2man.
    find_program(HELP2MAN help2man)
    if(HELP2MAN AND NOT CMAKE_CROSSCOMPILING AND NOT TARGET manual_cli)
        add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/tabulon-cli.1
            COMMAND ${HELP2MAN} --no-info --no-discard-stderr --locale=C.UTF-8
                    --version-string "tabulon-cli ${PROJECT_VERSION}"
                    --name "ajusta e exporta arquivos delimitados e do SPED Fiscal"
                    --output ${CMAKE_BINARY_DIR}/tabulon-cli.1 $<TARGET_FILE:tabulon-cli>
            DEPENDS tabulon-cli VERBATIM)
        add_custom_target(manual_cli ALL DEPENDS ${CMAKE_BINARY_DIR}/tabulon-cli.1)
    endif()
    if(TARGET manual_cli)
        install(FILES ${CMAKE_BINARY_DIR}/tabulon-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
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
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvane <tabulon@example.com.br>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Abre arquivos de texto delimitados de poucos MB até 1 GB, separa as linhas por\n\
registro em abas, busca valores, ajusta os totais de linhas do SPED Fiscal\n\
(EFD ICMS/IPI) e exporta registros em CSV. Inclui a ferramenta de linha de\n\
comando tabulon-cli e o layout do SPED Fiscal.")
# The libraries come from dpkg-shlibdeps; the Qt platform plugins come with libqt6gui6.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
