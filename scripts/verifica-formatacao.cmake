# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file does not follow .clang-format.
file(GLOB_RECURSE fontes ${RAIZ}/src/*.h ${RAIZ}/src/*.cpp ${RAIZ}/tests/*.h ${RAIZ}/tests/*.cpp
     ${RAIZ}/bench/*.cpp ${RAIZ}/bench/*.h)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${fontes}
                RESULT_VARIABLE resultado ERROR_VARIABLE saida)
if(NOT resultado EQUAL 0)
    message(FATAL_ERROR "Arquivos fora do formato (rode clang-format -i):\n${saida}")
endif()
