// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the command line in-process, as the CLI tests do: what it printed and its exit code.
#pragma once

#include "cli/cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace tabulon::cli::teste {

struct Resultado {
    int codigo;
    std::string saida;
    std::string erros;
};

inline Resultado Roda(const std::vector<std::string>& argumentos) {
    std::ostringstream saida;
    std::ostringstream erros;
    const int codigo = Executa(argumentos, saida, erros);
    return {codigo, saida.str(), erros.str()};
}

} // namespace tabulon::cli::teste
