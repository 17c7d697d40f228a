// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/instalacao.h"

#include "base/arquivos.h"
#include "layouts/arquivos_layout.h"

// The data folder relative to the program folder, set by the build from the install layout.
#ifndef TABULON_DADOS_RELATIVOS
#define TABULON_DADOS_RELATIVOS "../share/tabulon"
#endif

namespace tabulon {

std::string PastaDosLayoutsDistribuidos(const std::string& pastaPrograma) {
    const std::string lista(ARQUIVO_LISTA_LAYOUTS);
    if (ArquivoExiste(pastaPrograma + lista)) {
        return pastaPrograma;
    }
    const std::string dados = pastaPrograma + TABULON_DADOS_RELATIVOS + "/";
    if (ArquivoExiste(dados + lista)) {
        return dados;
    }
    return pastaPrograma;
}

std::string PastaDosLayoutsDoPrograma() {
    return PastaDosLayoutsDistribuidos(DiretorioDoPrograma());
}

} // namespace tabulon
