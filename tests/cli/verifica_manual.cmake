# SPDX-License-Identifier: GPL-3.0-or-later
# The man page made at build time documents every command and every option of the tool.
file(READ ${PAGINA} texto)
# (help2man sets option names apart with font escapes: look for the words, not the lines.)
foreach(esperado "ajustar" "exportar" "layout" "traduzir" "regras" "REGRAS.aud" "delimitador"
        "coluna" "ignora" "sped" "pasta" "PASTA" "registros" "C100,C170" "unico" "CHAVE"
        "Códigos de saída" "visualização e ajuste")
    string(FIND "${texto}" "${esperado}" posicao)
    if(posicao EQUAL -1)
        message(FATAL_ERROR "A página de manual ${PAGINA} não traz \"${esperado}\".")
    endif()
endforeach()
