# SPDX-License-Identifier: GPL-3.0-or-later
# The tests of the Windows build, included by tests/CMakeLists.txt. CTest runs each Windows
# program under wine64 (the emulator of cmake/mingw-w64.cmake), in a wine prefix of the build
# folder's own (never the user's ~/.wine), made by the first test:
#   nucleo        the core suite
#   gui.*         the window suites, on Qt's offscreen platform (its plugin linked in), with the
#                 build machine's DejaVu fonts (the offscreen platform reads font files itself),
#                 each with an X server of its own (tests/windows/janela_wine.sh)
#   windows.programa  tabulon.exe under wine on an X server (Xvfb) with a SPED file on its command
#                 line: the window shows the file's record tabs; a picture of the screen stays in
#                 programa_wine/ of the build folder.
set(TABULON_PREFIXO_WINE ${CMAKE_BINARY_DIR}/wine)
set(TABULON_AMBIENTE_WINE
    "WINEPREFIX=${TABULON_PREFIXO_WINE}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")

add_test(NAME windows.prefixo_wine COMMAND ${TABULON_WINE} wineboot --init)
set_tests_properties(windows.prefixo_wine PROPERTIES
    FIXTURES_SETUP prefixo_wine ENVIRONMENT "${TABULON_AMBIENTE_WINE};DISPLAY=" TIMEOUT 300)
set_tests_properties(nucleo PROPERTIES
    FIXTURES_REQUIRED prefixo_wine ENVIRONMENT "${TABULON_AMBIENTE_WINE};DISPLAY=")

if(NOT TABULON_JANELAS)
    return()
endif()

foreach(fonte ${TESTES_JANELAS})
    get_filename_component(nome ${fonte} NAME_WE)
    qt_import_plugins(${nome} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    set_property(TARGET ${nome} PROPERTY CROSSCOMPILING_EMULATOR
        sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/janela_wine.sh ${TABULON_WINE})
    set_property(TEST gui.${nome} APPEND PROPERTY ENVIRONMENT
        ${TABULON_AMBIENTE_WINE} "QT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/dejavu")
    # (under wine a window suite takes minutes: every window goes through wine's X driver)
    set_property(TEST gui.${nome} PROPERTY FIXTURES_REQUIRED prefixo_wine)
    set_property(TEST gui.${nome} PROPERTY TIMEOUT 900)
endforeach()

add_test(NAME windows.programa
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/programa_wine.sh
            ${TABULON_WINE} $<TARGET_FILE:tabulon> ${CMAKE_CURRENT_SOURCE_DIR}/dados/sped/fiscal_v017.txt
            ${CMAKE_BINARY_DIR}/programa_wine)
set_tests_properties(windows.programa PROPERTIES
    FIXTURES_REQUIRED prefixo_wine ENVIRONMENT "${TABULON_AMBIENTE_WINE}"
    SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE)
