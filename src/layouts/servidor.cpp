// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/servidor.h"

#include <cstdlib>

#ifndef TABULON_SERVIDOR_PADRAO
#define TABULON_SERVIDOR_PADRAO "http://tabulon.example.com.br"
#endif

namespace tabulon {

std::string EnderecoServidor() {
    std::string endereco;
    if (const char* ambiente = std::getenv("TABULON_SERVIDOR"); ambiente && *ambiente) {
        endereco = ambiente;
    } else {
        endereco = TABULON_SERVIDOR_PADRAO;
    }
    while (!endereco.empty() && endereco.back() == '/') {
        endereco.pop_back();
    }
    return endereco;
}

} // namespace tabulon
