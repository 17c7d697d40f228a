# SPDX-License-Identifier: GPL-3.0-or-later
# The tests of the Windows build, included by tests/CMakeLists.txt. CTest runs each Windows
# program under wine64 (the emulator of cmake/mingw-w64.cmake), in a wine prefix of the build
# folder's own (never the user's ~/.wine), in one wine session for the whole run: the fixture
# windows.sessao_wine starts one X server and wine's persistent server and makes the prefix ready
# (tests/windows/sessao_wine.sh); windows.fim_sessao_wine ends them.
#   nucleo        the core suite
#   gui.*         the window suites, on Qt's offscreen platform (its plugin linked in), with the
#                 build machine's DejaVu fonts (the offscreen platform reads font files itself),
#                 on the session's display (tests/windows/janela_wine.sh), one at a time
#   windows.programa  tabulon.exe under wine on the session's display with a SPED file on its
#                 command line: the window shows the file's record tabs; a picture of the screen
#                 stays in programa_wine/ of the build folder.
# Every test has a time limit, so that a window waiting for an answer fails the run instead of
# holding it.
set(TABULON_PREFIXO_WINE ${CMAKE_BINARY_DIR}/wine)
set(TABULON_SESSAO_WINE ${CMAKE_BINARY_DIR}/sessao_wine)
set(TABULON_AMBIENTE_WINE
    "WINEPREFIX=${TABULON_PREFIXO_WINE}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")

add_test(NAME windows.sessao_wine
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/sessao_wine.sh inicia ${TABULON_WINE}
            ${TABULON_SESSAO_WINE})
set_tests_properties(windows.sessao_wine PROPERTIES
    FIXTURES_SETUP sessao_wine ENVIRONMENT "${TABULON_AMBIENTE_WINE}" TIMEOUT 300)
add_test(NAME windows.fim_sessao_wine
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/sessao_wine.sh termina ${TABULON_WINE}
            ${TABULON_SESSAO_WINE})
set_tests_properties(windows.fim_sessao_wine PROPERTIES
    FIXTURES_CLEANUP sessao_wine ENVIRONMENT "${TABULON_AMBIENTE_WINE}" TIMEOUT 60)

# (the core suite makes no window: no display)
set_tests_properties(nucleo PROPERTIES
    FIXTURES_REQUIRED sessao_wine ENVIRONMENT "${TABULON_AMBIENTE_WINE};DISPLAY=")

if(NOT TABULON_JANELAS)
    return()
endif()

foreach(fonte ${TESTES_JANELAS})
    get_filename_component(nome ${fonte} NAME_WE)
    qt_import_plugins(${nome} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    set_property(TARGET ${nome} PROPERTY CROSSCOMPILING_EMULATOR
        sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/janela_wine.sh ${TABULON_WINE}
        ${TABULON_SESSAO_WINE})
    set_property(TEST gui.${nome} APPEND PROPERTY ENVIRONMENT
        ${TABULON_AMBIENTE_WINE} "QT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/dejavu")
    # Under wine a window suite takes minutes (every window goes through wine's X driver); the
    # window suites run one at a time, as they share the session's desktop (the core suite runs
    # beside them).
    set_tests_properties(gui.${nome} PROPERTIES
        FIXTURES_REQUIRED sessao_wine TIMEOUT 600 RESOURCE_LOCK tela_wine)
endforeach()

add_test(NAME windows.programa
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/programa_wine.sh
            ${TABULON_WINE} $<TARGET_FILE:tabulon> ${CMAKE_CURRENT_SOURCE_DIR}/dados/sped/fiscal_v017.txt
            ${CMAKE_BINARY_DIR}/programa_wine ${TABULON_SESSAO_WINE})
set_tests_properties(windows.programa PROPERTIES
    FIXTURES_REQUIRED sessao_wine ENVIRONMENT "${TABULON_AMBIENTE_WINE}"
    SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK tela_wine)
