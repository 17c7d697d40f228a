// SPDX-License-Identifier: GPL-3.0-or-later
// The real-shaped returns of the tests read as lines (without their CR LF) and the bytes after
// 9999, joined back after a test changes a line.
#pragma once

#include "base/arquivos.h"
#include "verificacao/sped_exemplo.h"
#include "verificacao/verificacao.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tabulon::teste {

struct Declaracao {
    std::vector<std::string> linhas; // without their CR LF
    std::string assinatura;          // the bytes after the 9999 line
};

inline Declaracao LeDeclaracao(const std::string& arquivo) {
    const std::string bytes = LeArquivo(arquivo);
    Declaracao d;
    std::size_t inicio = 0;
    while (inicio < bytes.size()) {
        const std::size_t fim = bytes.find("\r\n", inicio);
        if (fim == std::string::npos) {
            break;
        }
        d.linhas.push_back(bytes.substr(inicio, fim - inicio));
        inicio = fim + 2;
        if (d.linhas.back().starts_with("|9999|")) {
            break;
        }
    }
    d.assinatura = bytes.substr(inicio);
    return d;
}

inline std::string Junta(const Declaracao& d) {
    std::string texto;
    for (const std::string& l : d.linhas) {
        texto += l + "\r\n";
    }
    return texto + d.assinatura;
}

// Index of the line that starts with `inicio`; fails the test when there is none.
inline std::size_t Indice(const std::vector<std::string>& linhas, const std::string& inicio) {
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (linhas[i].starts_with(inicio)) {
            return i;
        }
    }
    ADD_FAILURE() << "nenhuma linha começa com " << inicio;
    return 0;
}

} // namespace tabulon::teste
