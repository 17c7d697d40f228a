# The man page made at build time documents every command and every option of the tool.
file(READ ${PAGINA} texto)
foreach(esperado "ajustar" "exportar" "layout" "traduzir" "regras REGRAS.aud" "delimitador"
        "coluna N" "ignora" "sped" "pasta PASTA" "registros C100,C170" "unico" "layout CHAVE"
        "Códigos de saída" "visualização e ajuste")
    string(FIND "${texto}" "${esperado}" posicao)
    if(posicao EQUAL -1)
        message(FATAL_ERROR "A página de manual ${PAGINA} não traz \"${esperado}\".")
    endif()
endforeach()
