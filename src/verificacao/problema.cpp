// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificacao/problema.h"

namespace tabulon {

std::string_view NomeTipo(TipoProblema tipo) {
    switch (tipo) {
    case TipoProblema::Estrutura:
        return "Estrutura";
    case TipoProblema::Campo:
        return "Campo";
    case TipoProblema::Totais:
        return "Totais";
    }
    return "";
}

std::string_view NomeGravidade(Gravidade gravidade) {
    return gravidade == Gravidade::Aviso ? "aviso" : "erro";
}

std::string DescreveCampo(const Problema& problema) {
    if (problema.campo <= 0) {
        return {};
    }
    std::string texto = "[" + std::to_string(problema.campo) + "]";
    if (!problema.nomeCampo.empty()) {
        texto += " " + problema.nomeCampo;
    }
    return texto;
}

} // namespace tabulon
