// SPDX-License-Identifier: GPL-3.0-or-later
// A small SPED file whose structure, fields and totals are right, helpers that break one thing
// in it at a time, and the check of a text.
#pragma once

#include "verificacao/verificacao.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulon {

// A small EFD ICMS/IPI file of layout 017 whose structure, fields and totals are right.
inline std::vector<std::string> SpedCerto() {
    return {
        "|0000|017|0|01012023|31012023|EMPRESA TESTE LTDA|11222333000181||SP|123456789|3550308|||"
        "A|1|",
        "|0001|0|",
        "|0990|3|",
        "|B001|1|",
        "|B990|2|",
        "|C001|0|",
        "|C100|0|1|F001|55|00|1|123|35230111222333000181550010000001231000001234|05012023|"
        "05012023|100,00|0|0,00|0,00|100,00|9|0,00|0,00|0,00|100,00|18,00|0,00|0,00|0,00|0,00|"
        "0,00|0,00|0,00|",
        "|C190|000|5102|18,00|100,00|100,00|18,00|0,00|0,00|0,00|0,00||",
        "|C100|0|1|F001|55|00|1|124|35230111222333000181550010000001241000001234|06012023|"
        "06012023|50,00|0|0,00|0,00|50,00|9|0,00|0,00|0,00|50,00|9,00|0,00|0,00|0,00|0,00|0,00|"
        "0,00|0,00|",
        "|C190|000|5102|18,00|50,00|50,00|9,00|0,00|0,00|0,00|0,00||",
        "|C990|6|",
        "|D001|1|",
        "|D990|2|",
        "|E001|1|",
        "|E990|2|",
        "|G001|1|",
        "|G990|2|",
        "|H001|1|",
        "|H990|2|",
        "|K001|1|",
        "|K990|2|",
        "|1001|1|",
        "|1990|2|",
        "|9001|0|",
        "|9900|0000|1|",
        "|9900|0001|1|",
        "|9900|0990|1|",
        "|9900|B001|1|",
        "|9900|B990|1|",
        "|9900|C001|1|",
        "|9900|C100|2|",
        "|9900|C190|2|",
        "|9900|C990|1|",
        "|9900|D001|1|",
        "|9900|D990|1|",
        "|9900|E001|1|",
        "|9900|E990|1|",
        "|9900|G001|1|",
        "|9900|G990|1|",
        "|9900|H001|1|",
        "|9900|H990|1|",
        "|9900|K001|1|",
        "|9900|K990|1|",
        "|9900|1001|1|",
        "|9900|1990|1|",
        "|9900|9001|1|",
        "|9900|9900|25|",
        "|9900|9990|1|",
        "|9900|9999|1|",
        "|9990|28|",
        "|9999|51|",
    };
}

inline std::string Junta(const std::vector<std::string>& linhas, const std::string& fim = "\r\n") {
    std::string texto;
    for (const auto& l : linhas) {
        texto += l + fim;
    }
    return texto;
}

// Line number (from 1) of the first line equal to `linha`.
inline std::size_t Linha(const std::vector<std::string>& linhas, const std::string& linha) {
    auto it = std::find(linhas.begin(), linhas.end(), linha);
    if (it == linhas.end()) {
        throw std::logic_error("linha ausente do exemplo: " + linha);
    }
    return static_cast<std::size_t>(it - linhas.begin()) + 1;
}

inline void Troca(std::vector<std::string>& linhas, const std::string& de,
                  const std::string& para) {
    linhas[Linha(linhas, de) - 1] = para;
}
inline void Remove(std::vector<std::string>& linhas, const std::string& linha) {
    linhas.erase(linhas.begin() + static_cast<std::ptrdiff_t>(Linha(linhas, linha) - 1));
}
inline void InsereAntes(std::vector<std::string>& linhas, const std::string& antes,
                        const std::string& nova) {
    linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(Linha(linhas, antes) - 1), nova);
}

// The check of a file's text, with nobody watching.
inline ResultadoVerificacao VerificaTextoSped(const std::string& texto) {
    ObservadorVerificacao observador;
    return VerificaSped(texto, observador);
}

// The problems of a check, one per line: "LINE RECORD [FIELD] message", the rule's id before
// the record for a content rule.
inline std::string ListaProblemas(const ResultadoVerificacao& r) {
    std::string texto;
    for (const Problema& p : r.problemas) {
        texto += std::to_string(p.linha) + " " + (p.regra.empty() ? "" : p.regra + " ") +
                 p.registro + " [" + std::to_string(p.campo) + "] " + p.mensagem + "\n";
    }
    return texto;
}

} // namespace tabulon
