# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the project (tracked, or new and not ignored) carries the license line
# "SPDX-License-Identifier: GPL-3.0-or-later" in its first three lines (after a shebang, an XML
# declaration or a doctype). Sources: code, scripts, build files, the manual, man pages.
# Data files (layouts, fixtures, icons) and files whose format forbids comments are not sources.
# Usage: cmake -DRAIZ=<source folder> -P verifica-spdx.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND git ls-files --cached --others --exclude-standard
    WORKING_DIRECTORY ${RAIZ} OUTPUT_VARIABLE lista RESULT_VARIABLE rc ERROR_QUIET)
if(rc EQUAL 0)
    string(REPLACE "\n" ";" arquivos "${lista}")
else()
    # Not a git checkout (a source tarball): every file under the source folder.
    file(GLOB_RECURSE arquivos RELATIVE ${RAIZ} ${RAIZ}/*)
    list(FILTER arquivos EXCLUDE REGEX "^(build[^/]*|\\.git)/")
endif()

set(sem_licenca)
set(conferidos 0)
foreach(arquivo ${arquivos})
    if(arquivo STREQUAL "" OR NOT EXISTS ${RAIZ}/${arquivo} OR IS_DIRECTORY ${RAIZ}/${arquivo})
        continue()
    endif()
    set(fonte FALSE)
    if(arquivo MATCHES "\\.(cpp|h|hpp|inc|py|sh|cmake|bash|html|css|xml|1|h2m)$"
       OR arquivo MATCHES "(^|/)(CMakeLists\\.txt|Makefile)$")
        set(fonte TRUE)
    else()
        file(READ ${RAIZ}/${arquivo} inicio LIMIT 2)
        if(inicio STREQUAL "#!")
            set(fonte TRUE) # a script without an extension
        endif()
    endif()
    if(NOT fonte)
        continue()
    endif()
    math(EXPR conferidos "${conferidos} + 1")
    file(STRINGS ${RAIZ}/${arquivo} linhas LIMIT_COUNT 3)
    string(FIND "${linhas}" "SPDX-License-Identifier: GPL-3.0-or-later" posicao)
    if(posicao EQUAL -1)
        list(APPEND sem_licenca ${arquivo})
    endif()
endforeach()
if(sem_licenca)
    list(JOIN sem_licenca "\n  " texto)
    message(FATAL_ERROR "Sem a linha \"SPDX-License-Identifier: GPL-3.0-or-later\" nas três "
                        "primeiras linhas:\n  ${texto}")
endif()
if(conferidos LESS 50)
    message(FATAL_ERROR "Só ${conferidos} fontes achados em ${RAIZ}: a lista de arquivos falhou.")
endif()
message(STATUS "${conferidos} fontes com a linha de licença")
